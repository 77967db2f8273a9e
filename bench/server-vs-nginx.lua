-- wrk script of bench/server-vs-nginx: each request names a random package of the folder.
-- Arguments after "--": the file of package names, one a line.
local threads = {}

function setup(thread)
  thread:set("seed", #threads + 1)
  table.insert(threads, thread)
end

function init(args)
  names = {}
  for line in io.lines(args[1]) do names[#names + 1] = line end
  math.randomseed(seed)
end

function request()
  return wrk.format("GET", "/lumo_es/assets_network/" .. names[math.random(#names)])
end

-- One line for the script: requests a second, the slowest request in ms, requests that failed,
-- answers other than 2xx and 3xx, and the requests made.
function done(summary, latency, requests)
  local e = summary.errors
  local failed = e.connect + e.read + e.write + e.timeout
  io.write(string.format("result %.0f %.2f %d %d %d\n", summary.requests / summary.duration * 1e6, latency.max / 1000,
    failed, e.status, summary.requests))
end
