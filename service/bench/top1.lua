-- Score submissions (each one a synced write), spread over 1000 players.
local i = 0
request = function()
  i = (i + 1) % 1000
  -- "%9D" is the score 2 scrambled with the default key.
  return wrk.format("GET", "/kickvox/top1.php?id=b" .. i .. "&first_name=First&last_name=Player" .. i ..
                    "&addr=b%40example.org&country=b" .. i .. "&level=1&d_level=3&score=%9D")
end
