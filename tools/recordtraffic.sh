#!/bin/bash
set -e
# Records again the scenarios that drive levels through the controls (the race, the traffic
# stop up to its button); run after a level, the town or the
# traffic changed, from a build in build/.
cd "$(dirname "$0")/.."
./build/app/busgame_recorddrive 2 5 tests/scenarios/race_won_by_the_bus.json 150
./build/app/busgame_recorddrive 1 5 build/stop.json 60 Canvas/HUD/StopCarButton
python3 - <<'PY'
import json
old=json.load(open('tests/scenarios/traffic_stop_episode.json'))
k=next(i for i,st in enumerate(old) if st.get("expect",{}).get("active",{}).get("Canvas/HUD/StopCarButton") is True and "static" not in st["expect"])
new=json.load(open('build/stop.json'))
open('tests/scenarios/traffic_stop_episode.json','w').write(json.dumps(new+old[k+1:], indent=1)+'\n')
PY
