#!/usr/bin/env python3
"""Lays the traffic-stop episode of level 5 (mode 1) on the town's row 1 straight: the speeding
car that pulls over into the stop zone on the shoulder ahead of the bus, a parked van that can
be stopped too, each with the guide path to the fine post, and the fine post. Run from the
repository root after the town moved:

    python3 tools/genstop.py
"""
import copy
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
             "components": [{"kind": "GuideTarget", "order": 0, "label": "Fine post", "what": "walk"}]}]}]}


def stoppable(name, prefab, pos, h, color, fine, destination=None, speed=9.0, path_from=None):
    o = {"name": name, "prefab": prefab, "position": pos, "rotation": [0, h, 0],
         "components": [
             {"kind": "NavMeshAgent", "speed": speed, "acceleration": 4.0},
             {"kind": "BoxCollider", "isTrigger": True, "center": [0, 1.5, -2], "size": [9, 3, 16]},
             {"kind": "TrafficStop", "stopcarButton": "Canvas/HUD/StopCarButton",
              "stopcarbuttonimage": "Canvas/HUD/StopCarButton:Image",
              "parkingpath": f"{L}/{name}/parking pathParent/Path", "car": f"{L}/{name}"},
             {"kind": "GuideTarget", "order": 1, "label": "Stop this car", "what": "car"}],
         "overrides": {"Chassis:MeshRenderer.materials": [{"color": color}], "Body:BoxCollider.enabled": True},
         "children": []}
    if destination:
        o["components"].append({"kind": "TargetTraffic", "targetPathArrayDestintations": [destination]})
        o["components"].append({"kind": "carsstop"})
    # The path is authored in the world, under the car: it starts where the car stands when stopped.
    return o


# The row 1 straight of the town, east-bound from the start (StartPoint5 at (-250, -303), heading
# 90); the traffic-stop shoulder on its south side, its centre at (-180, -307.75); the
# pavement behind it free for the fine post.
H = 90.0
pull = [-168.0, 0.0, -307.5]       # where the speeding car pulls over, at the front of the shoulder
fine = [-185.0, 0.0, -313.5]       # the fine post, on the pavement behind the shoulder
van = [-112.0, 0.0, -296.2]        # a van parked by the kerb on the far side, facing west
car_start = [-225.0, 0.0, -303.0]  # the speeding car, ahead of the bus in its lane
exit_spot = [-191.0, 0.1, -311.0]  # where the driver steps out, on the pavement by the shoulder

speeding = stoppable("SpeedingCar", "prefabs/traffic/Sedan.json", car_start, H, "#e63946", fine,
                     destination=f"{L}/PullOver/Spot")
speeding["children"].append(guide_path("Path", [pull[0] - 6, 0, pull[2] - 2.5], fine, pull, H))
van_car = stoppable("ParkedVan", "prefabs/traffic/Van.json", van, H + 180, "#f1faee", fine)
# Parked: it does not drive, so it neither wanders nor joins the traffic.
van_car["components"][0]["enabled"] = False
van_car["components"].append({"kind": "TargetTraffic", "enabled": False})
van_car["children"].append(guide_path("Path", [van[0] + 4, 0, van[2] - 3], fine, van, H + 180))

# On foot, as in the hotel level: the driver (with the "challan" collider the fine post meets),
# the camera pivots of the buses, and the level's ExitCarScript with the fine ending's figures.
hotel = json.load(open('scenes/prefabs/levels/Level4.json'))
driver = copy.deepcopy(next(c for c in hotel['children'] if c['name'] == 'Driver'))
driver['children'] = [c for c in driver['children'] if c['name'] != 'Meet']
driver['position'] = exit_spot
pivots = copy.deepcopy(next(c for c in hotel['children'] if c['name'] == 'Pivots'))
T = 'Objectives/Traffic'
on_foot = {"name": "OnFoot", "components": [dict({"kind": "ExitCarScript"}, **{
    **{f"playerPos{i}": f"Pivots/Bus{i}/Door" for i in range(1, 5)},
    "player": "Driver", "joystick": "Canvas/HUD/OnFoot/Joystick",
    **{f"carKinematic{i}": f"Cars/Bus{i}" for i in range(1, 5)},
    "playerCom": "Driver/Pivot", "exitCarButton": "Canvas/HUD/OnFoot/ExitCar",
    "PlayerAnimator": f"{T}/FinePost/Officer", "FakePoliceMan": f"{T}/FinePost/DancingOfficer",
    "MyJoystick": "Canvas/HUD/OnFoot/Joystick", "GPsound": "GPSound", "Dancesound": f"{T}/FinePost/Music:AudioSource",
    "DanceDialog": "Canvas/HUD/TrafficFine/DanceDialog", "speedmeter": "Canvas/HUD/Speedometer"})]}


def mover(**flags):
    return dict({"kind": "ObstacleAnimation"}, **flags)


def figure(name, shirt, active=True, animator=False, dancing=False):
    torso = box("Torso", [0, 1.2, 0], [0.5, 0.6, 0.26], shirt)
    head = box("Head", [0, 1.64, 0], [0.24, 0.26, 0.24], "#e0ac69")
    body = {"name": "Body", "children": [
        box("Legs", [0, 0.45, 0], [0.38, 0.9, 0.2], "#1d3557"), torso, head,
        box("Cap", [0, 1.8, 0], [0.28, 0.08, 0.3], "#1d3557")]}
    if dancing:
        # The dance fills the seconds before the level's end: the body twists to and fro,
        # the torso and head sway out of step with it, the arms wave.
        body["components"] = [mover(speed=4.0, isVerticalYAxisPingPong=True, MaxAngleDeflection=40)]
        torso["components"].append(mover(speed=6.0, isVerticalZAxisPingPong=True, MaxAngleDeflection=12))
        head["components"].append(mover(speed=8.0, isVerticalZAxisPingPong=True, MaxAngleDeflection=20))
        for side, x in (("ArmL", -0.33), ("ArmR", 0.33)):
            body["children"].append({"name": side, "position": [x, 1.45, 0], "components": [
                mover(speed=7.0 if x < 0 else 5.0, isPendolumMovement=True, MaxAngleDeflection=70)],
                "children": [box("Sleeve", [0, -0.25, 0], [0.14, 0.55, 0.14], shirt)]})
    o = {"name": name, "children": [body]}
    if not active:
        o["active"] = False
    if animator:
        o["components"] = [{"kind": "Animator", "enabled": False}]
    return o


def stop_zone(name, car_at, h):
    """Paint on the road behind a stoppable car where the bus pulls up for the STOP CAR button:
    the front half of the car's trigger, behind its tail."""
    centre = at(car_at, h, f=-6.5, y=0.0)
    paint = "#ffd00066"
    return {"name": name, "position": centre, "rotation": [0, h, 0], "children": [
        box("Paint", [0, 0.03, 0], [3.4, 0.02, 7.0], paint, transparent=True),
        box("LineL", [-1.7, 0.04, 0], [0.15, 0.02, 7.0], "#ffd000"),
        box("LineR", [1.7, 0.04, 0], [0.15, 0.02, 7.0], "#ffd000"),
        box("LineB", [0, 0.04, -3.5], [3.55, 0.02, 0.15], "#ffd000"),
        box("Chevron", [0, 0.04, 1.5], [1.2, 0.02, 0.5], "#ffd000")]}


briefing = {"kind": "LevelBriefing", "target": "Canvas/HUD/ObjectiveDialog/Objective:Text",
            "text": "Pull up behind the speeding car, stop it, walk to the fine post and give the driver a ticket."}
level = {"name": "Level5", "active": False, "components": [briefing], "children": [{"name": "Objectives", "children": [{"name": "Traffic", "children": [
    speeding, van_car, stop_zone("StopZone", pull, H), stop_zone("VanStopZone", van, H + 180),
    {"name": "PullOver", "tag": "trafficstop", "position": pull, "rotation": [0, H, 0],
     "components": [{"kind": "BoxCollider", "isTrigger": True, "center": [0, 1, 0], "size": [4, 2, 6]}],
     "children": [{"name": "Spot"}]},
    {"name": "ExitSpot", "position": exit_spot},
    {"name": "FinePost", "position": fine, "rotation": [0, 0, 0],
     "components": [{"kind": "BoxCollider", "isTrigger": True, "center": [0, 1, 1.5], "size": [5, 2.5, 3]},
                    {"kind": "ChallanPositionScript", "challandialouge": "Canvas/HUD/TrafficFine/FineDialog",
                     "passengercharacter": f"{L}/FinePost/Clerk", "parkingpath": f"{L}/SpeedingCar/parking pathParent/Path"}],
     "children": [
        figure("Officer", "#457b9d"),
        figure("DancingOfficer", "#e63946", active=False, dancing=True),
        figure("Clerk", "#f4a261", active=False, animator=True),
        {"name": "Music", "components": [{"kind": "AudioSource", "clip": "menumusic", "loop": True, "playOnAwake": True,
                                          "enabled": False}]},
        box("Booth", [0, 1.3, -1.6], [2.2, 2.6, 2.2], "#264653"),
        box("Roof", [0, 2.75, -1.6], [2.8, 0.3, 2.8], "#e9c46a"),
        box("Sign", [0, 3.4, -1.6], [2.4, 0.9, 0.15], "#1d3557"),
        box("Stripe", [0, 3.4, -1.51], [2.2, 0.25, 0.02], "#f1faee")]}]}]},
    {"name": "OnFoot", "components": on_foot["components"]}, driver, pivots]}
json.dump(level, open(P, 'w'), indent=1)
open(P, 'a').write('\n')
print("pull-over", pull, "fine post", fine)
