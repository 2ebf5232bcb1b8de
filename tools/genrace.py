#!/usr/bin/env python3
"""Lays the race of level 10 (mode 2, level 5) on its road: the opponents' grid beside the
bus's start, the shuttling carts that are its hurdles, the countdown and the finish that
counts the opponents. Run from the repository root after the road or the gates moved:

    python3 tools/genrace.py
then set StartPoint10 in scenes/GamePlay.json to the start it prints and record the race
scenario again (busgame_recorddrive 2 5 tests/scenarios/race_won_by_the_bus.json)."""
import json, math
P='scenes/prefabs/levels/Level10.json'
lv=json.load(open(P))
obj=lv['children'][0]
assert obj['name']=='Objectives'
kids={c['name']:c for c in obj['children']}
for r in kids['Road']['children']:
    if r['name'].startswith('Road'): r['layer']=8
# Gates and the finish lead the guide arrow.
for i,g in enumerate(kids['Gates']['children']):
    comps=g.setdefault('components',[])
    comps[:]=[c for c in comps if c.get('kind')!='GuideTarget']
    comps.append({"kind":"GuideTarget","order":0,"label":"Gate"})
fin=kids['FinalPosition']
fin['components']=[c for c in fin['components'] if c.get('kind')!='GuideTarget']+[{"kind":"GuideTarget","order":1,"label":"Finish"}]
obj['children']=[c for c in obj['children'] if c['name'] not in ('Race','Opponent')]
lv['children']=[c for c in lv['children'] if c['name'] not in ('Race','Opponent')]

def fwd(h): return (math.sin(math.radians(h)), math.cos(math.radians(h)))
def right(h): return (math.cos(math.radians(h)), -math.sin(math.radians(h)))
def at(p, h, f=0, r=0):
    F=fwd(h); R=right(h)
    return [round(p[0]+F[0]*f+R[0]*r,2), 0, round(p[1]+F[1]*f+R[1]*r,2)]
H=187
north=(356.6486+math.sin(math.radians(187))*-33.5, -92.295+math.cos(math.radians(187))*-33.5)
S=(north[0]+fwd(H)[0]*15, north[1]+fwd(H)[1]*15)
finish=fin['position']
def opponent(n, pos, color):
    return {"name": f"Opponent{n}", "prefab": "prefabs/traffic/Sedan.json", "tag": "Opponent",
            "position": pos, "rotation": [0, H, 0],
            "components": [
                {"kind":"NavMeshAgent","speed":8.0,"acceleration":2.5,"isStopped":True,"angularSpeed":240.0},
                {"kind":"TargetTraffic","targetPathArrayDestintations":["LevelObjectives/Level10/Race/FinishLine"]}],
            "overrides": {"Chassis:MeshRenderer.materials":[{"color":color}], "Body:BoxCollider.enabled": True},
            "children": [{"name":"HurdleFeeler","position":[0,1,6],
                          "components":[{"kind":"BoxCollider","isTrigger":True,"size":[5,2,8]},
                                        {"kind":"HurdleDetectionEnemies"}]}]}
opp={"name":"Opponent","children":[
    opponent(1, at(S,H,0,2.6), "#e67e22"),
    opponent(2, at(S,H,-9,2.6), "#9b59b6"),
    opponent(3, at(S,H,-17,0.4), "#1abc9c")]}
def cart(n, centre, h):
    # A road-works cart that shuttles across the left lane: opponents on the racing line wait for it,
    # the bus can pass it on the right.
    a=at(centre,h,0,-5.0); b=at(centre,h,0,-3.9)
    return [{"name":f"Cart{n}", "tag":"Hurdle", "position":a, "rotation":[0,h+90,0],
             "components":[{"kind":"Rigidbody","isKinematic":True,"useGravity":False},
                           {"kind":"BoxCollider","isTrigger":True,"center":[0,1,0],"size":[2.2,2,3.2]},
                           {"kind":"NavMeshAgent","speed":2.2,"acceleration":3.0,"radius":1.3,"angularSpeed":360.0},
                           {"kind":"TargetTraffic","targetPathArrayDestintations":[
                               f"LevelObjectives/Level10/Race/Hurdles/Cart{n}Side/A",f"LevelObjectives/Level10/Race/Hurdles/Cart{n}Side/B"]}],
             "children":[
                 {"name":"Base","position":[0,0.7,0],"scale":[2.2,1.0,3.2],"components":[{"kind":"MeshRenderer","mesh":"box","materials":[{"color":"#f39c12"}]}]},
                 {"name":"StripeA","position":[0,1.25,0.9],"scale":[2.25,0.2,0.4],"components":[{"kind":"MeshRenderer","mesh":"box","materials":[{"color":"#111111"}]}]},
                 {"name":"StripeB","position":[0,1.25,-0.9],"scale":[2.25,0.2,0.4],"components":[{"kind":"MeshRenderer","mesh":"box","materials":[{"color":"#111111"}]}]},
                 {"name":"Beacon","position":[0,1.5,0],"scale":[0.4,0.3,0.4],"components":[{"kind":"MeshRenderer","mesh":"cylinder","materials":[{"color":"#ff8800"}]}]}]},
            {"name":f"Cart{n}Side","children":[{"name":"A","position":a},{"name":"B","position":b}]}]
roads={r['name']:r for r in kids['Road']['children']}
r4=roads['Road5']; r5=roads['Road6']
hurdles=cart(1,(r4['position'][0],r4['position'][2]),r4['rotation'][1]) + cart(2,(r5['position'][0],r5['position'][2]),r5['rotation'][1])
race={"name":"Race","children":[
    {"name":"Countdown","active":False,"components":[
        {"kind":"StartingTime","text":"Canvas/HUD/RaceCountdown:Text","racers":"LevelObjectives/Level10/Opponent"}]},
    {"name":"FinishLine","position":[finish[0],0,finish[2]]},
    {"name":"OpponentFinish","position":[finish[0],0,finish[2]],"rotation":fin['rotation'],
     "components":[{"kind":"BoxCollider","isTrigger":True,"center":[0,2,0],"size":[14,4,12]},
                   {"kind":"CheckCarFinalDestination"}]},
    {"name":"Hurdles","children":hurdles}]}
lv['children'].insert(1, opp)
lv['children'].insert(2, race)
json.dump(lv, open(P,'w'), indent=1); open(P,'a').write('\n')
print("start", S, "heading", H)
