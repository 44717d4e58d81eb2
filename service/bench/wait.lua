-- Refreshing wait requests of the 1000 waiting players, in turn.
local i = 0
request = function()
  i = (i + 1) % 1000
  return wrk.format("GET", "/kickvox/wait2.php?login=b" .. i .. "%20&%20user_id=bench" .. i ..
                    "%20&f_name=First%20&l_name=Player" .. i)
end
