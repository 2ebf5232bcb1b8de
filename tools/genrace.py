#!/usr/bin/env python3
"""Lays the race of level 10 (mode 2, level 5) on the town: from the start on column E south,
left over the south bridge, left again up column F to the finish. Three opponents line up on
the grid beside and behind the bus; two road-works carts slide across the left lane on the bridge
as the race's hurdles; the countdown, the bus's place in the race, and the finish where the
first opponent home loses the race for the bus. The gate, finish and clock objects are those
of level 6's route, so that the race looks like every other time trial. Run from the
repository root after the town or the route changed:

    python3 tools/genrace.py
"""
import copy
import json
import math

LEVEL = 'scenes/prefabs/levels/Level10.json'
TEMPLATE = 'scenes/prefabs/levels/Level6.json'
L = 'LevelObjectives/Level10'
START = (157.0, 120.0)  # StartPoint10, heading 180: the right-hand lane of column E, southbound
HEADING = 180.0
# Gates past the junctions and on the bridge; the finish 40 m up column F.
GATES = [((160, 40), 180), ((160, -100), 180), ((225, -180), 90)]
FINISH = ((300, -140), 0)
# Hurdles: two carts on the bridge, a straight seen from afar, shuttling from kerb to kerb across the
# course, so that the opponents on the racing line meet them.
CARTS = [((195, -180), 90), ((262, -180), 90)]
CART_RUN = 5  # metres a cart slides, from the left kerb toward the centre line
CART_CLEAR = 1.5  # metres between the centre line and the cart's middle at the end of its run
CART_SPEED = 2.2  # m/s
# The opponents' cruising speed, m/s: a bus driven well from GO gets home first, one that
# dawdles at the corners or the carts does not.
OPPONENT_SPEED = 8.0  # metres from the road's centre line to either end of a cart's shuttle


def fwd(h):
    return (math.sin(math.radians(h)), math.cos(math.radians(h)))


def right(h):
    return (math.cos(math.radians(h)), -math.sin(math.radians(h)))


def at(p, h, f=0.0, r=0.0, y=0.0):
    F, R = fwd(h), right(h)
    return [round(p[0] + F[0] * f + R[0] * r, 2), y, round(p[1] + F[1] * f + R[1] * r, 2)]


def opponent(n, pos, color):
    return {"name": f"Opponent{n}", "prefab": "prefabs/traffic/Sedan.json", "tag": "Opponent",
            "position": pos, "rotation": [0, HEADING, 0],
            "components": [
                {"kind": "NavMeshAgent", "speed": OPPONENT_SPEED, "acceleration": 2.5, "isStopped": True, "angularSpeed": 240.0},
                {"kind": "TargetTraffic", "targetPathArrayDestintations": [f"{L}/Race/FinishLine"]}],
            "overrides": {"Chassis:MeshRenderer.materials": [{"color": color}], "Body:BoxCollider.enabled": True},
            "children": [{"name": "HurdleFeeler", "position": [0, 1, 6],
                          "components": [{"kind": "BoxCollider", "isTrigger": True, "size": [5, 2, 8]},
                                         {"kind": "HurdleDetectionEnemies"}]}]}


def cart(n, centre, h):
    # A road-works cart that slides from the left kerb across the left lane to the centre line
    # and back: an opponent on the racing line waits until it has crossed, the bus in the
    # right-hand lane passes it. A mover, not a navigation agent, so that a waiting opponent
    # never blocks it.
    def part(name, pos, scale, color, mesh="box"):
        return {"name": name, "position": pos, "scale": scale,
                "components": [{"kind": "MeshRenderer", "mesh": mesh, "materials": [{"color": color}]}]}
    return [{"name": f"Cart{n}Track", "position": at(centre, h), "rotation": [0, h + 90, 0], "children": [
        {"name": f"Cart{n}", "tag": "Hurdle",
         "components": [{"kind": "Rigidbody", "isKinematic": True, "useGravity": False},
                        {"kind": "BoxCollider", "isTrigger": True, "center": [0, 1, 0], "size": [2.2, 2, 3.2]},
                        {"kind": "ObstacleAnimation", "isHorizontalRight": True, "height": CART_RUN,
                         "CenterofMovement": -CART_RUN / 2 - CART_CLEAR, "speed": CART_SPEED}],
         "children": [part("Base", [0, 0.7, 0], [2.2, 1.0, 3.2], "#f39c12"),
                      part("StripeA", [0, 1.25, 0.9], [2.25, 0.2, 0.4], "#111111"),
                      part("StripeB", [0, 1.25, -0.9], [2.25, 0.2, 0.4], "#111111"),
                      part("Beacon", [0, 1.5, 0], [0.4, 0.3, 0.4], "#ff8800", "cylinder")]}]}]


template = json.load(open(TEMPLATE))
objectives = template['children'][0]
tgates = {c['name']: c for c in objectives['children']}
gate_proto = tgates['Gates']['children'][0]
final = copy.deepcopy(tgates['FinalPosition'])
clock = copy.deepcopy(template['children'][1])

gates = []
for i, ((x, z), h) in enumerate(GATES):
    g = copy.deepcopy(gate_proto)
    g['name'] = f"Gate{i + 1}"
    g['position'] = [x, 0, z]
    g['rotation'] = [0, h, 0]
    if i > 0:
        g['active'] = False
    else:
        g.pop('active', None)
    gates.append(g)
(fx, fz), fh = FINISH
final['position'] = [fx, 0, fz]
final['rotation'] = [0, fh, 0]

grid = {"name": "Opponent", "children": [
    opponent(1, at(START, HEADING, 0, -6), "#e67e22"),     # beside the bus, in the left lane
    opponent(2, at(START, HEADING, -10, -6), "#9b59b6"),   # behind it
    opponent(3, at(START, HEADING, -20, -3.2), "#1abc9c")]}
hurdles = []
for n, (c, h) in enumerate(CARTS, 1):
    hurdles += cart(n, c, h)
race = {"name": "Race", "children": [
    {"name": "Countdown", "active": False, "components": [
        {"kind": "StartingTime", "text": "Canvas/HUD/RaceCountdown:Text", "racers": f"{L}/Opponent"}]},
    {"name": "FinishLine", "position": [fx, 0, fz + 4]},
    {"name": "OpponentFinish", "position": [fx, 0, fz], "rotation": [0, fh, 0],
     "components": [{"kind": "BoxCollider", "isTrigger": True, "center": [0, 2, 0], "size": [14, 4, 12]},
                    {"kind": "CheckCarFinalDestination"}]},
    {"name": "Hurdles", "children": hurdles}],
    "components": [{"kind": "RacePosition", "racers": f"{L}/Opponent", "finish": f"{L}/Race/FinishLine",
                    "text": "Canvas/HUD/RacePosition:Text",
                    "results": ["Canvas/HUD/GameCompleteDialog/Place:Text", "Canvas/HUD/GameFailDialog/Place:Text"]}]}

briefing = {"kind": "LevelBriefing", "target": "Canvas/HUD/ObjectiveDialog/Objective:Text",
            "text": "Wait for GO, then race the three cars to the finish and cross it first. Mind the carts on the road."}
level = {"name": "Level10", "active": False, "components": [briefing], "children": [
    {"name": "Objectives", "children": [{"name": "Gates", "tag": "CheckpointRoute", "children": gates}, final]},
    clock, grid, race]}
json.dump(level, open(LEVEL, 'w'), indent=1)
open(LEVEL, 'a').write('\n')
print("start", START, "heading", HEADING)
