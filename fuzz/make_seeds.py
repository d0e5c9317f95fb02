#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz harnesses: small valid files of each
kind (and a few deliberately odd but valid ones), one folder per harness.

    fuzz/make_seeds.py OUTDIR [--media-tool PATH] [--orvc CMD]

JPEG and Ogg Vorbis seeds come from fuzz/seeds/make_media.c (built here with
the machine's C compiler unless --media-tool names a built one). Script
sources are the repository's own programs; precompiled seeds are compiled
from them with --orvc (for instance "cmake/i386-run.sh build/host/bin/orvc")
when given.
"""
import argparse
import glob
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def bmp(width, height, bits, palette=None, top_down=False, compression=0, rows=None, v5=False):
    stride = ((width * bits + 31) // 32) * 4
    if rows is None:
        rows = b"".join(bytes((x * 37 + y * 11) & 0xFF for x in range(stride)) for y in range(height))
    palette = palette or b""
    info_size = 124 if v5 else 40
    offset = 14 + info_size + len(palette)
    header = b"BM" + struct.pack("<IHHI", offset + len(rows), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", info_size, width, -height if top_down else height, 1, bits,
                       compression, len(rows), 2835, 2835, len(palette) // 4, 0)
    if v5:
        info += struct.pack("<IIII", 0xFF0000, 0xFF00, 0xFF, 0xFF000000) + bytes(124 - 56)
    return header + info + palette + rows


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(width, height, depth, color, interlace=0, extra=b""):
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[color]
    row_bytes = (width * depth * channels + 7) // 8
    raw = b"".join(bytes([y % 5]) + bytes((x * 29 + y) & 0xFF for x in range(row_bytes)) for y in range(height))
    if interlace:
        raw = raw * 2  # enough data for every pass; the reader must stop at the end of the image
    ihdr = struct.pack(">IIBBBBB", width, height, depth, color, 0, 0, interlace)
    chunks = png_chunk(b"IHDR", ihdr)
    if color == 3:
        chunks += png_chunk(b"PLTE", bytes(range(48)))
        chunks += png_chunk(b"tRNS", bytes([0, 128, 255]))
    chunks += extra + png_chunk(b"IDAT", zlib.compress(raw)) + png_chunk(b"IEND", b"")
    return b"\x89PNG\r\n\x1a\n" + chunks


def wave(channels, rate, bits, frames, fmt_tag=1, extra_chunk=b"", odd_data=False):
    block = channels * bits // 8
    data = bytes((i * 13) & 0xFF for i in range(frames * block + (1 if odd_data else 0)))
    fmt = struct.pack("<HHIIHH", fmt_tag, channels, rate, rate * block, block, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + extra_chunk
    body += b"data" + struct.pack("<I", len(data)) + data + (b"\0" if len(data) % 2 else b"")
    return b"RIFF" + struct.pack("<I", len(body)) + body


def pak(layout, files):
    if layout == "fixed":
        header_size, index = 12, b""
        offset = header_size + 40 * len(files)
        for name, data in files:
            record = bytearray(40)
            record[:len(name)] = name
            for k in range(16):
                record[k] ^= 0xFF
            struct.pack_into("<II", record, 32, len(data), offset)
            index += bytes(record)
            offset += len(data)
        header = b"eliFkcaP" + struct.pack("<I", len(files))
    else:
        header_size = 10
        offset = header_size + sum(1 + len(name) + 8 for name, _ in files)
        index = b""
        for name, data in files:
            index += bytes([len(name)]) + bytes(c ^ 0xFF for c in name) + struct.pack("<II", offset, len(data))
            offset += len(data)
        header = bytes([5]) + b"PACK2" + struct.pack("<I", len(files))
    return header + index + b"".join(data for _, data in files)


def media_files(tool):
    out = tempfile.mkdtemp(prefix="orvseeds.")
    try:
        if tool is None:
            tool = os.path.join(out, "make_media")
            subprocess.run(["cc", "-O1", "-o", tool, os.path.join(ROOT, "fuzz/seeds/make_media.c"),
                            "-ljpeg", "-lvorbisenc", "-lvorbis", "-logg", "-lm"], check=True)
        subprocess.run([tool, out], check=True)
        found = {}
        for path in glob.glob(os.path.join(out, "*.jpg")) + glob.glob(os.path.join(out, "*.ogg")):
            with open(path, "rb") as f:
                found[os.path.basename(path)] = f.read()
        return found
    finally:
        shutil.rmtree(out, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("outdir")
    parser.add_argument("--media-tool")
    parser.add_argument("--orvc", help="command that runs orvc (split on blanks)")
    args = parser.parse_args()

    gray = bytes(b for i in range(256) for b in (i, i, i, 0))
    four = bytes(b for i in range(16) for b in (i * 16, 255 - i * 16, i * 8, 0))
    bmps = {
        "bmp24.bmp": bmp(5, 3, 24),
        "bmp24_topdown.bmp": bmp(4, 2, 24, top_down=True),
        "bmp32.bmp": bmp(3, 3, 32),
        "bmp32_v5.bmp": bmp(2, 2, 32, compression=3, v5=True),
        "bmp8.bmp": bmp(7, 4, 8, palette=gray),
        "bmp4.bmp": bmp(9, 2, 4, palette=four),
        "bmp1.bmp": bmp(17, 3, 1, palette=b"\0\0\0\0\xff\xff\xff\0"),
        "bmp16.bmp": bmp(3, 2, 16),
        "bmp8_rle.bmp": bmp(4, 2, 8, palette=gray, compression=1, rows=b"\x04\x01\x00\x00\x02\x05\x02\x06\x00\x01"),
    }
    pngs = {
        "png_rgb8.png": png(5, 3, 8, 2),
        "png_rgba8.png": png(4, 4, 8, 6),
        "png_gray1.png": png(9, 2, 1, 0),
        "png_gray16.png": png(3, 2, 16, 0),
        "png_graya8.png": png(3, 3, 8, 4),
        "png_palette4.png": png(6, 3, 4, 3),
        "png_rgb16_interlaced.png": png(9, 9, 16, 2, interlace=1),
        "png_rgba_gamma.png": png(2, 2, 8, 6, extra=png_chunk(b"gAMA", struct.pack(">I", 45455))),
    }
    media = media_files(args.media_tool)
    jpegs = {k: v for k, v in media.items() if k.endswith(".jpg")}
    oggs = {k: v for k, v in media.items() if k.endswith(".ogg")}
    waves = {
        "wave_mono8.wav": wave(1, 8000, 8, 50),
        "wave_stereo16.wav": wave(2, 22050, 16, 40),
        "wave_list_chunk.wav": wave(1, 11025, 16, 10, extra_chunk=b"LIST\x04\x00\x00\x00INFO"),
        "wave_odd_data.wav": wave(1, 8000, 8, 7, odd_data=True),
        "wave_6ch.wav": wave(6, 48000, 16, 5),
    }
    entries = [(b"a.bmp", bmps["bmp24.bmp"]), (b"B.PNG", pngs["png_rgb8.png"]), (b"empty.txt", b"")]
    variable = [(b"sub\\c.png", pngs["png_gray1.png"]), (b"music.ogg", b"OggS"), (b"x" * 40, b"long name")]
    paks = {
        "pak_fixed.pak": pak("fixed", entries),
        "pak_variable.pak": pak("variable", variable),
        "pak_fixed_empty.pak": pak("fixed", []),
        "pak_variable_one.pak": pak("variable", [(b"a.bmp", b"BM")]),
    }
    corpora = {
        "pak_fuzz": paks,
        "bmp_fuzz": bmps,
        "png_fuzz": pngs,
        "jpeg_fuzz": jpegs,
        "image_codec_fuzz": {**bmps, **pngs, **jpegs},
        "wave_fuzz": waves,
        "ogg_fuzz": oggs,
    }

    sources = sorted(glob.glob(os.path.join(ROOT, "examples/**/*.orv"), recursive=True) +
                     glob.glob(os.path.join(ROOT, "bench/**/*.orv"), recursive=True) +
                     glob.glob(os.path.join(ROOT, "plugins/**/*.orv"), recursive=True) +
                     glob.glob(os.path.join(ROOT, "tests/e2e/scenarios/*.orv")))
    programs = {}
    for path in sources:
        with open(path, "rb") as f:
            programs[os.path.relpath(path, ROOT).replace("/", "_")] = f.read()
    corpora["compiler_fuzz"] = programs
    if args.orvc:
        compiled = {}
        work = tempfile.mkdtemp(prefix="orvseeds.")
        try:
            for name, text in programs.items():
                src = os.path.join(work, "main.orv")
                with open(src, "wb") as f:
                    f.write(text)
                result = subprocess.run(args.orvc.split() + ["compile", src], cwd=work, capture_output=True)
                ac = os.path.join(work, "main.ac")
                if result.returncode == 0 and os.path.exists(ac):
                    with open(ac, "rb") as f:
                        compiled[name[:-4] + ".ac"] = f.read()
                    os.remove(ac)
        finally:
            shutil.rmtree(work, ignore_errors=True)
        corpora["precompiled_fuzz"] = compiled

    for harness, files in corpora.items():
        folder = os.path.join(args.outdir, harness)
        os.makedirs(folder, exist_ok=True)
        for name, data in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        print(f"{harness}: {len(files)} seeds")
    return 0


if __name__ == "__main__":
    sys.exit(main())
