#!/usr/bin/env python3
"""Writes the KADE.CFG and KADE.CTL fixtures of the door-file tests.

Run from this folder: python3 make_fixtures.py. The fixtures are built here from the
documented layouts (docs/formats/kade_cfg.md, kade_ctl.md), independently of the C++ code,
so the tests compare the programs against the formats rather than against themselves.
"""

DEFAULT_KEY = b"KdCtl97"
OTHER_KEY = b"Zq!9xY2"


def xor(text, key):
    return bytes(c ^ key[i % len(key)] for i, c in enumerate(text))


def short(text, size, key=None, behind=b""):
    """A short string field of `size` bytes: length, characters, then `behind`, zero-padded."""
    body = xor(text, key) if key else text
    field = bytes([len(text)]) + body + behind
    assert len(field) <= size, (text, size)
    return field + bytes(size - len(field))


def le16(v):
    return (v & 0xFFFF).to_bytes(2, "little")


def le32(v):
    return (v & 0xFFFFFFFF).to_bytes(4, "little")


MENUS = [b"MAIN", b"SUB1", b"", b"", b"SUB4"]
SCREENS = {(1, 1): b"WELCOME", (1, 2): b"*1*", (1, 3): b"*DBF001*", (1, 4): b"*4*",
           (2, 1): b"NEWS", (5, 10): b"LAST"}
KEYS = {(1, 1): b"W", (1, 2): b"1", (1, 3): b"A", (1, 4): b"4", (2, 1): b"n", (5, 10): b"z"}


def menu_tree(key, name_size, screen_size):
    out = b""
    for m in range(1, 6):
        out += short(MENUS[m - 1], name_size, key)
    for m in range(1, 6):
        for e in range(1, 11):
            out += short(SCREENS.get((m, e), b""), screen_size, key)
    for m in range(1, 6):
        for e in range(1, 11):
            out += KEYS.get((m, e), b" ")
    return out


def old645():
    k = DEFAULT_KEY
    rec = short(b"KadeDoor", 21, k) + short(b"v1.0", 11, k)
    rec += short(b"SPARE-1", 11, k, behind=b"\x01\x02") + short(b"S2", 11, k)
    rec += short(b"Acme Trading Co.", 21, k) + short(b"J. Doe", 21, k)
    rec += menu_tree(k, 9, 9) + le32(-123456)
    assert len(rec) == 645
    return rec


def head725(key, firm, manager):
    rec = short(b"KadeDoor", 21, key) + short(b"v1.5", 11, key)
    rec += short(b"SPARE-1", 11, key, behind=b"\x01\x02") + short(b"S2", 11, key)
    rec += short(firm, 61, key, behind=b"junk") + short(manager, 61, key)
    rec += menu_tree(key, 9, 9) + le32(0x7FFFFFF0)
    assert len(rec) == 725
    return rec


def full2831(key):
    """A current-layout file: other key, "Zz" whose 'Z' is stored as 0, odd layout values,
    bytes behind lengths and in both reserved areas."""
    rec = bytearray(head725(key, b"A firm with a name longer than twenty chars", b"Manager Name"))
    # Screen 2 of menu 3: "Zz" with key "Zq..." stores 'Z' as byte 0.
    off = 221 + ((3 - 1) * 10 + (2 - 1)) * 9
    rec[off:off + 9] = short(b"Zz", 9, key)
    kpos = 671 + (3 - 1) * 10 + (2 - 1)
    rec[kpos:kpos + 1] = b"q"
    rec[21:32] = short(b"v2.0", 11, key)  # what a save writes anyway
    layout = bytes([1, 0] * 7 + [1])                                      # flags A
    layout += b"".join(le16(i * 3) for i in range(1, 16))                 # X A
    layout += b"".join(le16(-i) for i in range(1, 16))                    # Y A
    layout += bytes([9, 3])
    layout += bytes([0, 1] * 10)                                          # flags B
    layout += b"".join(le16(100 + i) for i in range(1, 23))               # X B
    layout += b"".join(le16(200 + i) for i in range(1, 23))               # Y B
    layout += bytes([15, 7])
    layout += bytes((i * 7) & 0xFF for i in range(60))                    # reserved 1
    layout += short(b"Layout text here", 61, behind=b"tail")
    layout += bytes((255 - i) & 0xFF for i in range(1798))                # reserved 2
    rec += layout
    assert len(rec) == 2831
    return bytes(rec)


CFG_DEFAULT_LINES = [
    "0", "The Kade-Door BBS", "Sysop Name", "0", "c:\\ra\\msgbase\\", "dsz.com CON port 1 sz",
    "0", "2", "c:\\ra\\bin\\", "c:\\ra\\kadedoor\\", "c:\\ra\\netmail\\", "c:\\ra\\log\\bbs.log",
    "-" * 78,
    "Configuration File of this nice program written by: Dalhoven.",
    "Line  1: Echomail-Board number from the Firm-area.",
    "Line  2: BBS name",
    "Line  3: Sysop's name",
    "Line  4: Echomail-Board number from the BBS-area.",
    "Line  5: MSGBASE Fullpath,  eg: 'c:\\ra\\msgbase\\'",
    "Line  6: Download commando, eg: 'dsz.com CON port 1 sz'",
    " " * 28 + "or: 'dsz.com CON portx 3F8,5 sz'",
    "Line  7: Fax available = 1",
    "Line  8: BBS Type: 1=RA1.11 , 2=RA2.0x , 3=PROBOARD v2.0x , 4=SBBS v1.17 ",
    "Line  9: BBS Fullpath,  eg: 'c:\\ra\\bin\\'",
    "Line 10: TXT Fullpath,  eg: 'c:\\ra\\kadedoor\\'",
    "Line 11: Netmail Fullpath,  eg: 'c:\\ra\\netmail\\'",
    "Line 12: Logfile with Fullpath,  eg: 'c:\\ra\\log\\bbs.log'",
    "-" * 78,
]

if __name__ == "__main__":
    assert len(CFG_DEFAULT_LINES) == 28
    with open("kade_cfg_defaults.txt", "wb") as f:
        f.write("".join(line + "\r\n" for line in CFG_DEFAULT_LINES).encode("ascii"))
    with open("kade_ctl_645.bin", "wb") as f:
        f.write(old645())
    with open("kade_ctl_725.bin", "wb") as f:
        f.write(head725(DEFAULT_KEY, b"A firm with a name longer than twenty chars", b"Manager Name"))
    with open("kade_ctl_otherkey.bin", "wb") as f:
        f.write(full2831(OTHER_KEY))
