#!/bin/bash
set -e
# Records again the one scenario that drives a level through the controls because the exact
# presses are the point: a time trial through the traffic. Run after the level, the town or
# the traffic changed, from a build in build/. (The race and the traffic stop are played by
# the autopilot and by scenarios that place the bus.)
cd "$(dirname "$0")/.."
./build/app/busgame_recorddrive 2 3 tests/scenarios/time_trial_through_traffic.json 200 \
  --after-load '{"expect": {"active": {"TrafficCars": true, "TrafficCars/Police06/PoliceLights": true, "LevelObjectives/Level8": true}, "count": {"City": 1}}}' \
  --before-end '{"expect": {"field": {"TrafficCars/Sedan01:NavMeshAgent.hasPath": true, "TrafficCars/Police11:NavMeshAgent.hasPath": true}, "enabled": {"TrafficCars/Sedan01/Body:BoxCollider": true}}}'
