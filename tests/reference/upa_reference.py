#!/usr/bin/env python3
"""An independent transcription, in double precision, of the sounding
algorithms that the upper-air tests check against. It was written from the
algorithm descriptions, separately from the library's C++ code, and printed
the expected values that tests/test_ua_*.cpp hold (with tolerances for the
library's single precision). It is not run by the tests.

    python3 tests/reference/upa_reference.py share/qor/soundings/*.txt
"""
import math
import sys

M = -9999.0

# --- thermodynamic formulas --------------------------------------------------

def vapor_pr(t):
    if t < 0: return M
    if t < 100: return 0.0
    return 10 ** (23.832241 - 5.02808 * math.log10(t) - 1.3816e-7 * 10 ** (11.344 - 0.0303998 * t)
                  + 0.008132801 * 10 ** (3.49149 - 1302.8844 / t) - 2949.076 / t)

def temp_vapor_pr(e):
    if e <= 0: return 0.0
    return 10 ** (0.0498646455 * math.log10(e) + 2.4082965) - 7.08475 + 38.9114 * (e ** 0.0915 - 1.2035) ** 2

def mix_ratio(t, p):
    if t == M or p == M: return M
    if t <= 0 or p <= 0: return 0.0
    e = t if t <= 100 else vapor_pr(t)
    return 622 * e / (p - e)

def spec_hum(t, p):
    if t == M or p == M: return M
    if t <= 0 or p <= 0: return 0.0
    e = t if t <= 100 else vapor_pr(t)
    return 622 * e / p

def pot_temp(t, p):
    if p <= 0 or t <= 0: return M
    return t * (1000 / p) ** 0.286

def temp_on_dryad(th, p):
    if th <= 0 or p <= 0: return 0.0
    return th * (p / 1000) ** 0.286

def thetae_on_satad(t, p):
    if t <= 0 or p <= 0: return 0.0
    w = mix_ratio(t, p)
    return t * (1000 / p) ** 0.286 / math.exp(-2.6518986 * w / t)

def temp_on_satad(th, p):
    if th <= 0 or p <= 0 or p > 2000: return M
    guess, step = 253.16, 120.0
    for _ in range(12):
        w = mix_ratio(guess, p)
        err = th * math.exp(-2.6518986 * w / guess) - pot_temp(guess, p)
        if err * err < 2e-5: break
        step /= 2
        guess += step if err > 0 else -step
    return guess

def temp_on_mixrat(w, p):
    if w <= 0 or p <= 0: return 0.0
    return temp_vapor_pr(w * p / (622 + w))

def lcl_pres(ts, tds, ps):
    if ts <= 100 or tds <= 100 or ps <= 0 or ps > 1100: return M
    w, th, p = mix_ratio(tds, ps), pot_temp(ts, ps), ps
    d = temp_on_mixrat(w, p) - temp_on_dryad(th, p)
    n = 0
    while n < 8 and d * d > 0.0001:
        p = p * 2 ** (0.02 * d)
        d = temp_on_mixrat(w, p) - temp_on_dryad(th, p)
        n += 1
    return p

def lcl_temp(ts, ps, pl):
    return temp_on_dryad(pot_temp(ts, ps), pl)

def eq_pot_temp(t, td, p):
    pl = lcl_pres(t, td, p)
    return thetae_on_satad(lcl_temp(t, p, pl), pl)

def wet_bulb(t, td, p):
    return temp_on_satad(eq_pot_temp(t, td, p), p)

def K(c): return M if c == M else c + 273.15

# --- soundings --------------------------------------------------------------
# A level is [p, h, t, td, dir, spd].

def read(path):
    lines = open(path).read().split("\n")
    levels = []
    if any(l.strip() == "%RAW%" for l in lines):
        on = False
        for l in lines:
            if l.strip() == "%RAW%": on = True; continue
            if l.strip() == "%END%": break
            if on and l.strip():
                levels.append([float(x) for x in l.split(",")])
    else:
        start = next(i for i, l in enumerate(lines) if l.split()[:1] == ["PRES"])
        for l in lines[start + 3:]:
            if not l.strip(): break
            f = [l[i:i + 7].strip() for i in range(0, 56, 7)]
            v = [float(x) if x else M for x in f]
            levels.append([v[0], v[1], v[2], v[3], v[6], v[7]])
    return levels

def interp_p(lev, v):
    """Log-pressure interpolation of every field at pressure v (the levels
    all have every field: the examples do)."""
    x = -math.log(v)
    c = [-math.log(l[0]) for l in lev]
    if x < c[0] - 0.01: return [M] * 6
    if x < c[0]: return list(lev[0])
    i = next((k for k in range(1, len(lev)) if c[k] >= x), len(lev))
    if i == len(lev): return [v] + [M] * 5
    lo, hi = i - 1, i
    f = (x - c[lo]) / (c[hi] - c[lo])
    out = [v]
    for k in range(1, 6):
        a, b = lev[lo][k], lev[hi][k]
        d = b - a
        if k == 4 and d > 180:
            r = a + (d - 360) * f; out.append(r + 360 if r < 0 else r)
        elif k == 4 and d < -180:
            r = a + (d + 360) * f; out.append(r - 360 if r > 360 else r)
        else:
            out.append(a + d * f)
    return out

def interp_h(lev, h):
    if h < lev[0][1] - 3: return [M] * 6
    if h < lev[0][1]: return list(lev[0])
    i = next((k for k in range(1, len(lev)) if lev[k][1] >= h), len(lev))
    if i == len(lev): return [M, h] + [M] * 4
    lo, hi = lev[i - 1], lev[i]
    f = (h - lo[1]) / (hi[1] - lo[1])
    out = []
    for k in range(6):
        if k == 1: out.append(h); continue
        d = hi[k] - lo[k]
        if k == 4 and d > 180:
            r = lo[k] + (d - 360) * f; out.append(r + 360 if r < 0 else r)
        elif k == 4 and d < -180:
            r = lo[k] + (d + 360) * f; out.append(r - 360 if r > 360 else r)
        else:
            out.append(lo[k] + d * f)
    return out

# --- indices ----------------------------------------------------------------

def precip_water(lev):
    s = 0.0
    lev = [l for l in lev if l[3] != M]
    for a, b in zip(lev, lev[1:]):
        qa, qb = spec_hum(K(a[3]), a[0]), spec_hum(K(b[3]), b[0])
        s += (a[0] - b[0]) * (qa + qb) / 2000 / 2.4892
    return s

def freezing_level(lev):
    if lev[0][2] < 0: return -1
    for a, b in zip(lev, lev[1:]):
        if (a[2] >= 0) != (b[2] >= 0):
            return a[0] + (0 - a[2]) * (b[0] - a[0]) / (b[2] - a[2])
    return M

def wet_bulb_zero(lev):
    w = [wet_bulb(K(l[2]), K(l[3]), l[0]) - 273.15 for l in lev]
    if w[0] < 0: return -1
    for k in range(len(lev) - 1):
        if (w[k] >= 0) != (w[k + 1] >= 0):
            return lev[k][0] + (0 - w[k]) * (lev[k + 1][0] - lev[k][0]) / (w[k + 1] - w[k])
    return M

def energy_index(lev):
    def e(l): return 0.24 * K(l[2]) + l[1] * 980 * 100 / 4.2e7 + 0.6 * mix_ratio(K(l[3]), l[0])
    return e(interp_p(lev, 500)) - e(interp_p(lev, 850))

def lifted_index(lev, top=500):
    b = lev[0]
    t, td, p = K(b[2]), K(b[3]), b[0]
    pl = lcl_pres(t, td, p); tl = lcl_temp(t, p, pl)
    if top > pl: tp = temp_on_dryad(pot_temp(t, p), top)
    else: tp = temp_on_satad(thetae_on_satad(tl, pl), top)
    return interp_p(lev, top)[2] - (tp - 273.15)

def cap_strength(lev):
    """Surface parcel: environment less parcel temperature at the
    condensation level and each level above it up to 500 mb."""
    b = lev[0]
    t, td, p = K(b[2]), K(b[3]), b[0]
    pl = lcl_pres(t, td, p); tl = lcl_temp(t, p, pl)
    satad = thetae_on_satad(tl, pl)
    cap = interp_p(lev, pl)[2] - (tl - 273.15)
    for l in lev:
        if pl >= l[0] > 500:
            cap = max(cap, l[2] - (temp_on_satad(satad, l[0]) - 273.15))
    return cap

def energy(p1, p2, e1, e2):
    te = (e1[2] + e2[2]) / 2
    return (e2[1] - e1[1]) * 9.8 * ((p1[2] + p2[2]) / 2 - te) / (te + 273.15)

def parcel(lev):
    """The surface parcel's ascent: plcl, lfc, el, CAPE, CIN, wmax."""
    b = lev[0]
    plcl = lcl_pres(K(b[2]), K(b[3]), b[0]); tlcl = lcl_temp(K(b[2]), b[0], plcl)
    th = pot_temp(tlcl, plcl)
    plus = minus = 0.0
    e1, p1 = list(b), list(b)
    points = [l[0] for l in lev[1:] if l[0] > plcl] + [plcl]
    for p in points:
        e2 = interp_p(lev, p); p2 = list(e2); p2[2] = temp_on_dryad(th, p) - 273.15
        e = energy(p1, p2, e1, e2)
        if e > 0: plus += e
        else: minus -= e
        e1, p1 = e2, p2
    satad = thetae_on_satad(tlcl, plcl)
    lfc, el, state, flag, neg = -1, M, 0, False, 0.0
    p = plcl - 10
    while p > lev[-1][0]:
        e2 = interp_p(lev, p); p2 = list(e2); p2[2] = temp_on_satad(satad, p) - 273.15
        e = energy(p1, p2, e1, e2)
        mid = (e1[0] + p) / 2
        if e >= 0 and state == 0: lfc, state = mid, 1
        elif e < 0 and state == 0: minus -= e
        if e > 0: plus += e; flag = True
        if e < 0 and state != 0:
            neg -= e
            if flag and state == 1: el, state = mid, 2
            flag = False
        e1, p1 = e2, p2
        p -= 10
    return dict(plcl=plcl, lfc=lfc, el=el, cape=plus, cin=minus, wmax=math.sqrt(2 * plus) if plus > 0 else 0)

def wind_vec(d, s):
    s *= 0.5144
    return (-s * math.sin(math.radians(d)), -s * math.cos(math.radians(d)))

def helicity(lev, depth, storm):
    """Positive and negative storm-relative helicity from the surface to
    depth + 10 m above it, in 100 m steps."""
    su, sv = wind_vec(*storm)
    h0 = lev[0][1]
    pu, pv = wind_vec(lev[0][4], lev[0][5]); pu -= su; pv -= sv
    pos = neg = 0.0
    k = 1
    while h0 + 100 * k <= h0 + depth + 10:
        l = interp_h(lev, h0 + 100 * k)
        vu, vv = wind_vec(l[4], l[5]); vu -= su; vv -= sv
        c = pv * vu - vv * pu
        if c > 0: pos += c
        else: neg += c
        pu, pv = vu, vv
        k += 1
    return pos, neg

def mean_wind(lev, depth):
    """Layer mean wind over heights from the surface to depth above it."""
    h0 = lev[0][1]
    top = interp_h(lev, h0 + depth)
    pts = [lev[0]] + [l for l in lev[1:] if l[1] < h0 + depth] + [top]
    su = sv = ss = W = 0.0
    for a, b in zip(pts, pts[1:]):
        w = math.log(a[0] / b[0])
        ua, va = wind_vec(a[4], a[5]); ub, vb = wind_vec(b[4], b[5])
        su += w * (ua + ub); sv += w * (va + vb); ss += w * (a[5] + b[5]); W += w
    u, v = su / (2 * W), sv / (2 * W)
    d = math.degrees(math.atan2(-u, -v))
    return (d + 360 if d < 0 else d), ss / (2 * W)

if __name__ == "__main__":
    for path in sys.argv[1:]:
        lev = read(path)
        print(path)
        print("  precip_water %.4f" % precip_water(lev))
        print("  freezing_level %.3f" % freezing_level(lev))
        print("  wet_bulb_zero %.3f" % wet_bulb_zero(lev))
        print("  energy_index %.4f" % energy_index(lev))
        print("  lifted_index %.3f" % lifted_index(lev))
        print("  cap_strength %.3f" % cap_strength(lev))
        pc = parcel(lev)
        print("  parcel " + " ".join("%s %.2f" % kv for kv in pc.items()))
        md, ms = mean_wind(lev, 6000)
        print("  mean wind 0-6 km %.2f %.2f" % (md, ms))
        storm = ((md + 30) % 360, 0.75 * ms)
        print("  helicity 0-3 km (storm %.2f/%.2f) %.2f %.2f" % (storm + helicity(lev, 3000, storm)))
