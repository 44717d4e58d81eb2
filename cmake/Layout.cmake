# Where an installed game lies below its prefix, in the layout of Debian's games: the
# programs a player starts, the private helpers, the sounds. The programs find the other
# two relative to their own folder, so a tree installed under any prefix runs as it lies.
set(KV_INSTALL_GAMES_DIR games CACHE STRING "Programs a player starts, below the prefix")
set(KV_INSTALL_HELPERS_DIR lib/games/kickvox CACHE STRING "Private helper programs, below the prefix")
set(KV_INSTALL_DATA_DIR share/games/kickvox CACHE STRING "The sounds, below the prefix")
file(RELATIVE_PATH KV_DATA_FROM_PROGRAMS /p/${KV_INSTALL_GAMES_DIR} /p/${KV_INSTALL_DATA_DIR})
file(RELATIVE_PATH KV_HELPERS_FROM_PROGRAMS /p/${KV_INSTALL_GAMES_DIR} /p/${KV_INSTALL_HELPERS_DIR})
