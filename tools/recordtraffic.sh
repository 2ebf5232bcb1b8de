#!/bin/bash
set -e
# Records again the scenarios that drive levels through the controls (the race, a time trial
# through traffic, the traffic stop up to its button); run after a level, the town or the
# traffic changed, from a build in build/.
cd "$(dirname "$0")/.."
./build/app/busgame_recorddrive 2 5 tests/scenarios/race_won_by_the_bus.json 150
./build/app/busgame_recorddrive 2 3 build/tt3.json 200
python3 - <<'PY'
import json
s=json.load(open('build/tt3.json'))
i=next(k for k,st in enumerate(s) if st.get("load"))
s.insert(i+1, {"expect": {"active": {"TrafficCars": True, "TrafficCars/Police06/PoliceLights": True, "LevelObjectives/Level8": True}, "count": {"City": 1}}})
s.insert(-1, {"expect": {"field": {"TrafficCars/Sedan01:NavMeshAgent.hasPath": True, "TrafficCars/Police11:NavMeshAgent.hasPath": True}, "enabled": {"TrafficCars/Sedan01/Body:BoxCollider": True}}})
open('tests/scenarios/time_trial_through_traffic.json','w').write(json.dumps(s, indent=1)+'\n')
PY
./build/app/busgame_recorddrive 1 5 build/stop.json 60 Canvas/HUD/StopCarButton
python3 - <<'PY'
import json
old=json.load(open('tests/scenarios/traffic_stop_episode.json'))
k=next(i for i,st in enumerate(old) if st.get("expect",{}).get("active",{}).get("Canvas/HUD/StopCarButton") is True and "static" not in st["expect"])
new=json.load(open('build/stop.json'))
open('tests/scenarios/traffic_stop_episode.json','w').write(json.dumps(new+old[k+1:], indent=1)+'\n')
PY
