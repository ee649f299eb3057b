#!/usr/bin/env python3
"""A reader of the output files written from docs/output.md alone (standard
library only), used by tests/programs/output_files.sh to show that the
description is enough to read a run's files in another language.

    read_output.py check FOLDER STEM LOG

reads the time series, the radial profiles, every frame file "_t", "_vp"
and "_hf" and every tracer file of the run in FOLDER, and checks them
against the columns that docs/output.md names, against each other and
against what the run printed (LOG): the step and
time of each frame, the layer statistics of the temperature and of the
vertical velocity, the mean top heat flux, and the tracer count. It
prints one line per file and exits with status 1 on the first mismatch.
"""
import os
import re
import struct
import sys

FIELD_MAGICS = {9: "scalar", 109: "surface", 409: "four"}


class Words:
    """Sequential reader of 4- or 8-byte words in either byte order."""

    def __init__(self, data, known):
        self.data = data
        self.pos = 0
        for order in "<>":
            m = struct.unpack(order + "i", data[:4])[0]
            if m in known:
                self.order, self.width, self.magic = order, 4, m
                self.pos = 4
                return
            m8 = struct.unpack(order + "q", data[:8])[0]
            if m8 - 8000 in known:
                self.order, self.width, self.magic = order, 8, m8 - 8000
                self.pos = 8
                return
        raise ValueError("unknown magic number")

    def ints(self, n):
        code = "i" if self.width == 4 else "q"
        v = struct.unpack_from(self.order + code * n, self.data, self.pos)
        self.pos += self.width * n
        return list(v)

    def reals(self, n):
        code = "f" if self.width == 4 else "d"
        v = struct.unpack_from(self.order + code * n, self.data, self.pos)
        self.pos += self.width * n
        return list(v)

    def raw(self, n):
        v = self.data[self.pos:self.pos + n]
        self.pos += n
        return v


def read_frame(path):
    """A frame file: its header as a dict and the field as
    f[block][k][j][i] (a list of values per point: 1 or 4)."""
    w = Words(open(path, "rb").read(), FIELD_MAGICS)
    kind = FIELD_MAGICS[w.magic]
    h = {"kind": kind}
    h["nx"], h["ny"], h["nz"], h["nb"] = w.ints(4)
    h["aspect"] = w.reals(2)
    h["nnx"], h["nny"], h["nnz"], h["nnb"] = w.ints(4)
    nx, ny, nz, nb = h["nx"], h["ny"], h["nz"], h["nb"]
    h["ztable"] = w.reals(2 * nz + 1)
    h["r_cmb"] = w.reals(1)[0]
    h["istep"] = w.ints(1)[0]
    h["time"], h["erupta"], h["tbot"] = w.reals(3)
    h["x"], h["y"], h["z"] = w.reals(nx), w.reals(ny), w.reals(nz)
    scale = w.reals(1)[0] if kind == "four" else 1.0
    nval = 4 if kind == "four" else 1
    extra = 1 if kind == "four" else 0
    nxpn, nypn, nbpn = nx // h["nnx"], ny // h["nny"], nb // h["nnb"]
    nzpn = nz // h["nnz"] if kind != "surface" else nz
    # Points per global direction: a four-value file repeats the far face.
    gx, gy = nx + extra, ny + extra
    f = [[[[None] * gx for _ in range(gy)] for _ in range(nz)] for _ in range(nb)]
    for bc in range(h["nnb"]):
        for zc in range(h["nnz"]):
            for yc in range(h["nny"]):
                for xc in range(h["nnx"]):
                    if kind == "surface":
                        # Local block, then field, then y, then x.
                        for b in range(nbpn):
                            for fld in range(nz):
                                for j in range(nypn):
                                    row = w.reals(nxpn)
                                    for i in range(nxpn):
                                        f[bc * nbpn + b][fld][yc * nypn + j][xc * nxpn + i] = [row[i]]
                        continue
                    for b in range(nbpn):
                        for k in range(nzpn):
                            for j in range(nypn + extra):
                                vals = w.reals(nval * (nxpn + extra))
                                for i in range(nxpn + extra):
                                    f[bc * nbpn + b][zc * nzpn + k][yc * nypn + j][xc * nxpn + i] = [
                                        v * scale for v in vals[nval * i:nval * (i + 1)]]
    if w.pos != len(w.data):
        raise ValueError("%s: %d bytes left after the data" % (path, len(w.data) - w.pos))
    return h, f


def read_tracers(path):
    w = Words(open(path, "rb").read(), {201, 202})
    nbtot = w.magic - 200
    h = {"aspect": w.reals(2), "istep": w.ints(1)[0], "time": w.reals(1)[0]}
    nt = w.ints(1)[0]
    h["counts"] = w.ints(nbtot)
    h["ideal_mass"] = w.reals(1)[0]
    geometry = w.ints(1)[0]
    h["r_cmb"] = w.reals(1)[0] if geometry in (1, 2) else None
    h["names"] = [w.raw(16).decode().rstrip() for _ in range(nt)]
    nte = w.ints(1)[0]
    h["outgassed"] = w.reals(nte) if nte > 0 else []
    records = [w.reals(nt) for _ in range(sum(h["counts"]))]
    if w.pos != len(w.data):
        raise ValueError("%s: %d bytes left after the records" % (path, len(w.data) - w.pos))
    return h, records


def number(text):
    # An exponent of three digits drops the letter E.
    m = re.fullmatch(r"([-+]?\d\.\d+)([-+]\d{3})", text)
    return float(m.group(1) + "e" + m.group(2)) if m else float(text)


def read_time_series(path):
    lines = open(path).read().splitlines()
    names = lines[0].split()
    rows = [[number(t) for t in line.split()] for line in lines[1:]]
    return names, rows


def read_rprof(path):
    blocks = []
    lines = open(path).read().splitlines()
    if lines[0] != "":
        raise ValueError("the profile file does not start with an empty line")
    for line in lines[1:]:
        if line.startswith("*******************step:"):
            m = re.fullmatch(r"\*{19}step:\s*(\d+) ; time =\s*(\S+)", line)
            blocks.append({"istep": int(m.group(1)), "time": number(m.group(2)), "layers": []})
        else:
            blocks[-1]["layers"].append([number(t) for t in line.split()])
    return blocks


def close(a, b, rel, label):
    if abs(a - b) > rel * max(abs(a), abs(b), 1e-30):
        raise AssertionError("%s: %r against %r" % (label, a, b))


def doc_columns():
    """The column names of the time-series table and of the profile table
    of docs/output.md, in order."""
    doc = open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs", "output.md")).read()
    time_part = doc[doc.index("## The time series"):doc.index("With `atmosphere`")]
    rprof_part = doc[doc.index("## The radial profiles"):doc.index("## Frame files")]
    time_names = re.findall(r"^\| \d+ \| `(\w+)` \|", time_part, re.M)
    rprof_names = []
    for row in re.findall(r"^\| [\d, ]+ \| (`[^|]*) \|", rprof_part, re.M):
        rprof_names += re.findall(r"`(\w+)`", row)
    return time_names, rprof_names


def check(folder, stem, log):
    names, rows = read_time_series(os.path.join(folder, stem + "_time.dat"))
    time_names, rprof_names = doc_columns()
    if names != time_names:
        raise AssertionError("the time series names %s, the description %s" % (names, time_names))
    if any(len(r) != len(names) for r in rows):
        raise AssertionError("a row of the time series does not have %d columns" % len(names))
    by_step = {int(r[0]): r for r in rows}
    blocks = read_rprof(os.path.join(folder, stem + "_rprof.dat"))
    if any(len(layer) != len(rprof_names) for b in blocks for layer in b["layers"]):
        raise AssertionError("a profile line does not have the %d values described" % len(rprof_names))
    print("time series: %d rows; profiles: %d blocks" % (len(rows), len(blocks)))
    frames = sorted(n for n in os.listdir(folder) if re.fullmatch(re.escape(stem) + r"_t\d{5}", n))
    if len(frames) != len(blocks):
        raise AssertionError("%d frames but %d profile blocks" % (len(frames), len(blocks)))
    written = [int(n) for n in re.findall(r"Written\s+(\d+)\s+tracers", open(log).read())]
    for num, (name, block) in enumerate(zip(frames, blocks)):
        h, t = read_frame(os.path.join(folder, name))
        nx, ny, nz = h["nx"], h["ny"], h["nz"]
        # Step and time as the profile block printed them.
        if h["istep"] != block["istep"]:
            raise AssertionError("%s: step %d, profile block %d" % (name, h["istep"], block["istep"]))
        close(h["time"], block["time"], 1e-4, name + " time")
        close(h["time"], by_step[h["istep"]][1], 1e-6, name + " time in the time series")
        # Layer mean, minimum and maximum of the temperature (a box: every
        # cell of a layer has the same area).
        for k in range(nz):
            layer = [t[0][k][j][i][0] for j in range(ny) for i in range(nx)]
            prof = block["layers"][k]
            close(h["z"][k], prof[0], 1e-4, "%s height of layer %d" % (name, k))
            close(sum(layer) / len(layer), prof[1], 2e-4, "%s mean T of layer %d" % (name, k))
            close(min(layer), prof[2], 2e-4, "%s min T of layer %d" % (name, k))
            close(max(layer), prof[3], 2e-4, "%s max T of layer %d" % (name, k))
        # Mean absolute vertical velocity on the faces below each layer's
        # centres, from the four-value file.
        hv, v = read_frame(os.path.join(folder, name.replace("_t", "_vp", 1)))
        for k in range(nz):
            vz = [abs(v[0][k][j][i][2]) for j in range(ny) for i in range(nx)]
            prof = block["layers"][k]
            close(sum(vz) / len(vz), prof[7], 2e-4, "%s mean |vz| of layer %d" % (name, k))
            close(max(vz), prof[9], 2e-4, "%s max |vz| of layer %d" % (name, k))
        # The top heat flux map (field 2 of the surface file) averages to
        # F_top of the next row, the flux of the temperature at the start of
        # the next step (the frame's temperature).
        hs, s = read_frame(os.path.join(folder, name.replace("_t", "_hf", 1)))
        top = [s[0][1][j][i][0] for j in range(ny) for i in range(nx)]
        if h["istep"] + 1 in by_step:
            close(sum(top) / len(top), by_step[h["istep"] + 1][2], 1e-4, name + " mean top heat flux")
        # The tracer file of the frame: its step and time, and as many
        # tracers as the run reported writing, all inside the box.
        th, rec = read_tracers(os.path.join(folder, name.replace("_t", "_tra", 1)))
        if th["istep"] != h["istep"] or th["time"] != h["time"]:
            raise AssertionError("%s: tracer file of another step" % name)
        if sum(th["counts"]) != written[num]:
            raise AssertionError("%s: %d tracers, the run wrote %d" % (name, sum(th["counts"]), written[num]))
        if th["names"][:3] != ["x", "y", "z"]:
            raise AssertionError("%s: the first tracer slots are %s" % (name, th["names"][:3]))
        top_z = h["ztable"][-1]
        width = h["aspect"][0] * top_z
        if any(not (0 <= r[0] <= width and 0 <= r[2] <= top_z) for r in rec):
            raise AssertionError("%s: a tracer outside the box" % name)
        print("%s: step %d, %dx%dx%d on %dx%dx%d processes, %d tracers of %d slots: agree" %
              (name, h["istep"], nx, ny, nz, h["nnx"], h["nny"], h["nnz"], len(rec), len(th["names"])))


if __name__ == "__main__":
    if len(sys.argv) != 5 or sys.argv[1] != "check":
        sys.exit(__doc__)
    try:
        check(*sys.argv[2:])
    except (AssertionError, ValueError, KeyError, IndexError, struct.error) as e:
        print("FAIL:", e)
        sys.exit(1)
