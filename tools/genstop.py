#!/usr/bin/env python3
"""Lays the traffic-stop episode of level 5 (mode 1) on its road: the speeding car that pulls
over into the stop zone ahead of the bus, a parked van that can be stopped too, each with the
guide path to the fine post, and the fine post. Run from the repository root after the road
moved:

    python3 tools/genstop.py
"""
import json
import math

P = 'scenes/prefabs/levels/Level5.json'
L = 'LevelObjectives/Level5/Objectives/Traffic'


def fwd(h):
    return (math.sin(math.radians(h)), math.cos(math.radians(h)))


def right(h):
    return (math.cos(math.radians(h)), -math.sin(math.radians(h)))


def at(p, h, f=0.0, r=0.0, y=0.0):
    F, R = fwd(h), right(h)
    return [round(p[0] + F[0] * f + R[0] * r, 2), y, round(p[1] + F[1] * f + R[1] * r, 2)]


def box(name, pos, scale, color, rot=None, transparent=False):
    o = {"name": name, "position": pos, "scale": scale,
         "components": [{"kind": "MeshRenderer", "mesh": "box", "materials": [{"color": color, "transparent": transparent}]}]}
    if rot is not None:
        o["rotation"] = [0, rot, 0]
    return o


def local(p, origin, h):
    """A world point in the space of a car standing at `origin` with heading `h`."""
    dx, dz = p[0] - origin[0], p[2] - origin[2]
    F, R = fwd(h), right(h)
    return [round(dx * R[0] + dz * R[1], 2), p[1], round(dx * F[0] + dz * F[1], 2)]


def guide_path(name, frm, to, origin, h):
    """Arrows on the ground from `frm` to `to` (world points), laid out under a car that stands
    at `origin` with heading `h`, with the fine post as the guide's target."""
    dx, dz = to[0] - frm[0], to[2] - frm[2]
    length = math.hypot(dx, dz)
    ah = math.degrees(math.atan2(dx, dz)) - h
    n = max(2, int(length / 2.5))
    arrows = [box(f"Arrow{i}", local([frm[0] + dx * i / n, 0.12, frm[2] + dz * i / n], origin, h),
                  [0.5, 0.04, 1.4], "#ffd000", round(ah, 1)) for i in range(1, n)]
    return {"name": "parking pathParent", "children": [
        {"name": name, "active": False, "children": arrows + [
            {"name": "Goal", "position": local(to, origin, h),
             "components": [{"kind": "GuideTarget", "order": 0, "label": "Fine post"}]}]}]}


def stoppable(name, prefab, pos, h, color, fine, destination=None, speed=6.0, path_from=None):
    o = {"name": name, "prefab": prefab, "position": pos, "rotation": [0, h, 0],
         "components": [
             {"kind": "NavMeshAgent", "speed": speed, "acceleration": 3.0},
             {"kind": "BoxCollider", "isTrigger": True, "center": [0, 1.5, -2], "size": [9, 3, 16]},
             {"kind": "TrafficStop", "stopcarButton": "Canvas/HUD/StopCarButton",
              "stopcarbuttonimage": "Canvas/HUD/StopCarButton:Image",
              "parkingpath": f"{L}/{name}/parking pathParent/Path", "car": f"{L}/{name}"},
             {"kind": "GuideTarget", "order": 1, "label": "Stop this car"}],
         "overrides": {"Chassis:MeshRenderer.materials": [{"color": color}], "Body:BoxCollider.enabled": True},
         "children": []}
    if destination:
        o["components"].append({"kind": "TargetTraffic", "targetPathArrayDestintations": [destination]})
        o["components"].append({"kind": "carsstop"})
    # The path is authored in the world, under the car: it starts where the car stands when stopped.
    return o


lv = json.load(open(P))
obj = lv['children'][0]
kids = {c['name']: c for c in obj['children']}
for r in kids['Road']['children']:
    if r['name'].startswith('Road'):
        r['layer'] = 8
roads = {r['name']: r for r in kids['Road']['children']}
gates = kids['Gates']['children']
# The route leads the first stretch; the stop itself ends the drive.
kids['Gates']['children'] = [g for g in gates if g['name'] in ('Gate1', 'Gate2', 'Gate3')]
for g in kids['Gates']['children']:
    g['components'] = [c for c in g.get('components', []) if c.get('kind') != 'GuideTarget'] + [
        {"kind": "GuideTarget", "order": 0, "label": "Gate"}]
obj['children'] = [c for c in obj['children'] if c['name'] not in ('FinalPosition', 'Traffic')]

r4, r5, r2 = roads['Road4'], roads['Road5'], roads['Road2']
p4 = (r4['position'][0], r4['position'][2]); h4 = r4['rotation'][1]
p5 = (r5['position'][0], r5['position'][2]); h5 = r5['rotation'][1]
p2 = (r2['position'][0], r2['position'][2]); h2 = r2['rotation'][1]
pull = at(p4, h4, 6, 3.6)          # where the speeding car pulls over, by the kerb
fine = at(p4, h4, 12, 10.5)        # the fine post, on the verge beside it
van = at(p5, h5, 8, 3.6)
car_start = at(p2, h2, 10, 2.5)
speeding = stoppable("SpeedingCar", "prefabs/traffic/Sedan.json", car_start, h2, "#e63946", fine,
                     destination=f"{L}/PullOver/Spot")
speeding_path = guide_path("Path", at(p4, h4, 6, 5.5), fine, pull, h4)
van_car = stoppable("ParkedVan", "prefabs/traffic/Van.json", van, h5, "#f1faee", fine)
van_path = guide_path("Path", at(p5, h5, 8, 5.5), fine, van, h5)
# A path rides with its car: it is laid out for the place where the car stands when stopped.
speeding["children"].append(speeding_path)
van_car["children"].append(van_path)

traffic = {"name": "Traffic", "children": [
    speeding, van_car,
    {"name": "PullOver", "tag": "trafficstop", "position": pull, "rotation": [0, h4, 0],
     "components": [{"kind": "BoxCollider", "isTrigger": True, "center": [0, 1, 0], "size": [4, 2, 6]}],
     "children": [{"name": "Spot"},
                  box("Marking", [0, 0.1, 0], [3.2, 0.02, 7], "#ffffff55", transparent=True)]},
    {"name": "FinePost", "position": fine, "rotation": [0, h4 + 180, 0], "children": [
        box("Booth", [0, 1.3, 0], [2.2, 2.6, 2.2], "#264653"),
        box("Roof", [0, 2.75, 0], [2.8, 0.3, 2.8], "#e9c46a"),
        box("Sign", [0, 3.4, 0], [2.4, 0.9, 0.15], "#1d3557"),
        box("Stripe", [0, 3.4, 0.09], [2.2, 0.25, 0.02], "#f1faee")]}]}
obj['children'].append(traffic)
json.dump(lv, open(P, 'w'), indent=1)
open(P, 'a').write('\n')
print("pull-over", pull, "fine post", fine)
