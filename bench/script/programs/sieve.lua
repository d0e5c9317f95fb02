local flags = {}
local count = 0
for r = 0, 99 do
  count = 0
  for i = 2, 100000 do flags[i] = true end
  for i = 2, 100000 do
    if flags[i] then
      count = count + 1
      for k = i + i, 100000, i do flags[k] = false end
    end
  end
end
print(count)
