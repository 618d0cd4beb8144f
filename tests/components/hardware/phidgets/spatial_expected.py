# The spatial sensor's expected tilts and headings (PhidgetsSpatialTest),
# computed with numpy and scipy's rotations, independently of the C++ code.
import numpy as np
from scipy.spatial.transform import Rotation as R
PI=3.14159; TWO=6.28318; DEG=180/PI
def heading(wx,wz):
    if np.isnan(wz): return 0.0
    if wz>0: return PI-np.arctan(wx/wz)
    if wz<0:
        if wx>0: return -np.arctan(wx/wz)
        if wx<0: return TWO-np.arctan(wx/wz)
        return 0.0
    if wx>0: return 1.570795
    if wx<0: return 4.712385
    return 0.0
def run(reports):
    hist=[]; P=0.0; out=[]
    mag=np.zeros(3)
    for a,m in reports:
        a=np.array(a,float); m=np.array(m,float)
        if np.all(m<1000): mag=m
        g=np.array([a[0],a[2],a[1]]); g=g/np.linalg.norm(g)
        t1=np.arcsin(g[0]); t2=np.arcsin(g[2])
        if g[1]<0: t1,t2=-t1,-t2
        R1=R.from_euler('z',-t1).as_matrix()   # rows (c,s,0),(-s,c,0),(0,0,1)
        R2=R.from_euler('x',-t2).as_matrix()   # rows (1,0,0),(0,c,s),(0,-s,c)
        M=R2@R1
        w=np.array([mag[0],mag[2],-mag[1]])@M
        h=heading(w[0],w[2])
        if g[1]<0: h=abs(h-TWO)
        if abs(h-P)>2.0:
            for s in hist: s[0]+= TWO if h>P else -TWO
        hist.append([h,t1,t2]); hist=hist[-20:]
        arr=np.array(hist); P=arr[:,0].mean()
        out.append((np.float32(arr[:,1].mean()*57.295827908797776),np.float32(arr[:,2].mean()*57.295827908797776),np.float32(P*57.295827908797776)))
    return out
seqs={
 'flat':[((0,0,1),(1,0,0))],
 'upside':[((0,0,-1),(1,0,0))],
 'tilt45':[((1,0,1),(1,0,0))],
 'mixed':[((0.2,-0.3,0.9),(0.3,0.1,-0.5)),((0.1,0.1,1.0),(0.2,-0.4,0.3)),((-0.5,0.2,0.8),(-0.3,0.2,0.1)),((0.3,0.3,-0.9),(0.1,0.5,0.2))],
 'north':[((0,0,1),(-0.1,0,0.5)),((0,0,1),(0.1,0,0.5))],
}
for k,v in seqs.items():
    print(k,[tuple(float('%.9g'%x) for x in o) for o in run(v)])
