#!/usr/bin/env python3
"""Writes the traffic of the time-trial levels: the car kinds (scenes/prefabs/traffic/*.json)
and the set that wanders the town (scenes/prefabs/Traffic.json).

The cars start in the right-hand lanes of the town's streets and wander between destination
markers at its junctions and bends, read from the town's road plan (its RoadNetwork). Run it
again when the town changes:

    python3 tools/gentraffic.py scenes/prefabs/Town.json
"""
import json
import math
import random
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
ROAD_LAYER = 8


def box(name, pos, scale, color, extra=None):
    o = {"name": name, "position": pos, "scale": scale,
         "components": [{"kind": "MeshRenderer", "mesh": "box", "materials": [{"color": color}]}]}
    if extra:
        o.update(extra)
    return o


def wheel(name, x, z, r=0.36):
    # A pivot turned about its X axis by the wheel spin; the tyre lies along that axis.
    return {"name": name, "position": [x, r, z], "children": [
        {"name": "Tyre", "rotation": [0, 0, 90], "scale": [2 * r, 0.12, 2 * r],
         "components": [{"kind": "MeshRenderer", "mesh": "cylinder", "materials": [{"color": "#1c1c1c"}]}]},
        {"name": "Hub", "position": [0, 0, 0], "rotation": [0, 0, 90], "scale": [r, 0.13, r],
         "components": [{"kind": "MeshRenderer", "mesh": "cylinder", "materials": [{"color": "#b8b8b8"}]}]}]}


KINDS = {
    # name: length, width, body height, cabin (length, height, offset), speed, colour
    "Sedan": dict(length=4.4, width=1.8, body=0.75, cabin=(2.3, 0.6, -0.2), speed=9, color="#c0392b"),
    "Hatchback": dict(length=3.8, width=1.7, body=0.75, cabin=(2.2, 0.65, -0.5), speed=8.5, color="#2e86de"),
    "Van": dict(length=5.2, width=2.0, body=1.1, cabin=(3.6, 0.9, -0.6), speed=7.5, color="#ecf0f1"),
    "Taxi": dict(length=4.5, width=1.8, body=0.75, cabin=(2.3, 0.6, -0.2), speed=9.5, color="#f1c40f"),
    "Police": dict(length=4.6, width=1.85, body=0.75, cabin=(2.4, 0.6, -0.2), speed=10, color="#f4f6f7"),
}


def car(kind):
    k = KINDS[kind]
    L, W, H = k["length"], k["width"], k["body"]
    cl, ch, co = k["cabin"]
    lift = 0.3  # body floor above the road
    wz = L / 2 - 0.75
    wx = W / 2 - 0.1
    children = [
        {"name": "Body", "components": [
            {"kind": "BoxCollider", "enabled": False, "center": [0, lift + (H + ch) / 2, 0],
             "size": [W, H + ch, L]}]},
        box("Chassis", [0, lift + H / 2, 0], [W, H, L], k["color"]),
        box("Cabin", [0, lift + H + ch / 2, co], [W - 0.1, ch, cl], "#2c3e50"),
        box("Bumper", [0, lift + 0.15, L / 2], [W, 0.3, 0.1], "#555555"),
        box("LampL", [-W / 2 + 0.3, lift + H - 0.2, L / 2 + 0.02], [0.35, 0.15, 0.05], "#fff6c0"),
        box("LampR", [W / 2 - 0.3, lift + H - 0.2, L / 2 + 0.02], [0.35, 0.15, 0.05], "#fff6c0"),
        box("TailL", [-W / 2 + 0.3, lift + H - 0.2, -L / 2 - 0.02], [0.35, 0.15, 0.05], "#c0392b"),
        box("TailR", [W / 2 - 0.3, lift + H - 0.2, -L / 2 - 0.02], [0.35, 0.15, 0.05], "#c0392b"),
        {"name": "Wheels", "children": [wheel("FR", wx, wz), wheel("FL", -wx, wz), wheel("RR", wx, -wz),
                                        wheel("RL", -wx, -wz)]},
    ]
    if kind == "Taxi":
        children.append(box("Sign", [0, lift + H + ch + 0.12, co], [0.7, 0.22, 0.3], "#222222"))
    if kind == "Police":
        children[1]["components"][0]["materials"] = [{"color": "#f4f6f7"}]
        children.append(box("Stripe", [0, lift + H / 2, 0], [W + 0.02, 0.25, L * 0.7], "#1b3a8a"))
        # The flashing light bar on the roof.
        children.append({"name": "PoliceLights", "prefab": "prefabs/PoliceLights.json",
                         "position": [0, round(lift + H + ch + 0.02, 2), co]})
    return {
        "name": kind, "tag": "TrafficCar",
        "components": [
            {"kind": "Rigidbody", "isKinematic": True, "useGravity": False, "mass": 1200.0},
            {"kind": "NavMeshAgent", "speed": k["speed"], "acceleration": 5.0, "radius": round(W / 2 + 0.35, 2),
             "height": 1.6, "angularSpeed": 200.0},
            {"kind": "TargetTraffic"},
            {"kind": "wheelrotation", "wheelFR": "Wheels/FR", "wheelFL": "Wheels/FL", "wheelRR": "Wheels/RR",
             "wheelRL": "Wheels/RL"},
        ],
        "children": children,
    }


def network_of(doc):
    """The road plan's nodes [(x, z)] and edges [(a, b)], from the first RoadNetwork found."""
    stack = list(doc.get("objects") or [doc])
    while stack:
        o = stack.pop()
        for c in o.get("components", []):
            if c.get("kind") == "RoadNetwork":
                n, e = c["nodes"], c["edges"]
                return [(n[i], n[i + 1]) for i in range(0, len(n), 2)], [(e[i], e[i + 1]) for i in range(0, len(e), 2)]
        stack += o.get("children", [])
    return [], []


LANE = 3.0  # a lane's centre, right of the road's centre line


def main(paths):
    for kind in KINDS:
        (ROOT / "scenes/prefabs/traffic" / f"{kind}.json").write_text(json.dumps(car(kind), indent=1) + "\n")
    nodes, edges = [], []
    for p in paths:
        n, e = network_of(json.loads(Path(p).read_text()))
        base = len(nodes)
        nodes += n
        edges += [(a + base, b + base) for a, b in e]
    rng = random.Random(7)
    # Destinations: every junction and bend of the plan.
    dests = list(nodes)
    # Starting places: a third of the way along the longer streets, in the right-hand lane.
    points = []
    for a, b in edges:
        (ax, az), (bx, bz) = nodes[a], nodes[b]
        length = math.hypot(bx - ax, bz - az)
        if length < 60:
            continue
        fx, fz = (bx - ax) / length, (bz - az) / length
        h = math.degrees(math.atan2(fx, fz))
        for t, (sx, sz, d) in ((0.35, (ax, az, 1)), (0.65, (bx, bz, -1))):
            # Driving away from (sx, sz): the right-hand lane is to the right of that heading.
            dx, dz = fx * d, fz * d
            x = ax + (bx - ax) * t + dz * LANE
            z = az + (bz - az) * t - dx * LANE
            points.append((x, z, h if d > 0 else h + 180))
    kinds = ["Sedan", "Hatchback", "Van", "Taxi", "Sedan", "Police", "Hatchback", "Taxi", "Van", "Sedan",
             "Police", "Hatchback", "Sedan", "Taxi"] * 2 + ["Sedan", "Police"]
    colors = ["#c0392b", "#2e86de", "#ecf0f1", "#f1c40f", "#27ae60", "#f4f6f7", "#8e44ad", "#f1c40f",
              "#7f8c8d", "#d35400", "#f4f6f7", "#16a085", "#2c3e50", "#f1c40f"] * 2 + ["#e67e22", "#f4f6f7"]
    # Not on a time-trial level's start, where the bus (and a race's grid) stands.
    starts = [(-240, -183), (-57, -230), (-250, 177), (57, 250), (157, 120)]
    spots = [p for p in points if all(math.hypot(p[0] - x, p[1] - z) > 45 for x, z in starts)]
    rng.shuffle(spots)
    # A couple of cars within sight of every start, so that a level opens with traffic about.
    near = []
    for x, z in starts:
        close = [p for p in spots if math.hypot(p[0] - x, p[1] - z) < 170 and p not in near]
        near += close[:2]
    spots = near + [p for p in spots if p not in near]
    cars = []
    for i, kind in enumerate(kinds):
        if not spots:
            break
        x, z, h = spots[i % len(spots)]
        name = f"{kind}{i + 1:02d}"
        c = {"name": name, "prefab": f"prefabs/traffic/{kind}.json", "position": [round(x, 2), 0, round(z, 2)],
             "rotation": [0, round(h, 1), 0],
             "components": [{"kind": "TargetTraffic", "targetPathArrayDestintations":
                             [f"TrafficCars/Destinations/D{j + 1:02d}" for j in range(len(dests))]}]}
        if kind not in ("Police", "Taxi"):
            c["overrides"] = {"Chassis:MeshRenderer.materials": [{"color": colors[i]}]}
        cars.append(c)
    traffic = {
        "name": "TrafficCars", "active": False,
        "components": [{"kind": "EnableTrafficColliders",
                        "trafficCars": [f"TrafficCars/{c['name']}/Body:BoxCollider" for c in cars]}],
        "children": [{"name": "Destinations", "children": [
            {"name": f"D{j + 1:02d}", "position": [round(x, 2), 0, round(z, 2)]} for j, (x, z) in enumerate(dests)]}]
        + cars,
    }
    (ROOT / "scenes/prefabs/Traffic.json").write_text(json.dumps(traffic, indent=1) + "\n")
    print(f"{len(cars)} cars, {len(dests)} destinations on {len(edges)} streets")


if __name__ == "__main__":
    main(sys.argv[1:])
