/*
 * Supplies the sound file names that EnterChat loads for the chat.
 */
#include "game/partner/chat_sound_table.h"

#include <array>

namespace {

// Order must follow ChatSoundIndex: entry 4, record.vgz, is looped as kChatPartnerWriting.
const std::array<std::string, kChatSoundCount> kChatSounds = {
    "level4\\welcome.vgz", "level4\\cant_send.vgz", "level2\\lost_connection.vgz",
    "level4\\close.vgz",   "level4\\record.vgz",    "level4\\cant_play.vgz",
    "level4\\signal1.vgz", "level4\\not_talk.vgz",  "level4\\not_preview.vgz",
};

}  // namespace

// The span views static storage, so it outlives the call.
std::span<const std::string> ChatSoundNames() { return kChatSounds; }
