local a = {}
local s = 0
for r = 0, 999 do
  for i = 0, 9999 do a[i] = i + r end
  for i = 0, 9999 do s = s + a[i] end
end
print(s)
