local function mix(a, b, c, d, e) return a + b - c + (d ~ e) end
local s = 0
for i = 0, 9999999 do s = mix(s, i, 3, i, 7) & 1048575 end
print(s)
