#!/usr/bin/python3
"""The programs open libcurl and libxlsxwriter at run time, not at start: the
libraries are not among what the programs need to start (DT_NEEDED), and each
is named in an ELF note of the section .note.dlopen (owner "FDO", type
0x407c0c0a, a JSON array as its text), where packaging tools look for
libraries a program opens itself.

    test_dlopen_notes.py PROGRAM...
"""
import json
import struct
import sys
import unittest

PROGRAMS = sys.argv[1:]
del sys.argv[1:]

SHT_NOTE = 7
DT_NEEDED = 1
NOTE_TYPE = 0x407C0C0A
EXPECTED = {
    "libcurl.so.4": "mail",
    "libxlsxwriter.so.4": "workbook",
}


def text_at(data, offset):
    return data[offset:data.index(b"\0", offset)].decode()


def sections(data):
    """The section headers of a 64-bit little-endian ELF file, each as a dict, by name."""
    if data[:4] != b"\x7fELF" or data[4] != 2 or data[5] != 1:
        raise ValueError("not a 64-bit little-endian ELF file")
    shoff, = struct.unpack_from("<Q", data, 0x28)
    shentsize, shnum, shstrndx = struct.unpack_from("<HHH", data, 0x3A)
    fields = ("name", "type", "flags", "addr", "offset", "size", "link", "info", "align", "entsize")
    headers = [dict(zip(fields, struct.unpack_from("<IIQQQQIIQQ", data, shoff + i * shentsize)))
               for i in range(shnum)]
    names = headers[shstrndx]["offset"]
    for header in headers:
        header["strings"] = headers[header["link"]]["offset"]
    return {text_at(data, names + header["name"]): header for header in headers}


def needed(data, table):
    """The libraries the program needs to start (DT_NEEDED)."""
    dynamic = table[".dynamic"]
    result = []
    for position in range(dynamic["offset"], dynamic["offset"] + dynamic["size"], 16):
        tag, value = struct.unpack_from("<qQ", data, position)
        if tag == DT_NEEDED:
            result.append(text_at(data, dynamic["strings"] + value))
    return result


def dlopen_notes(data, table):
    """The JSON entries of every note in .note.dlopen."""
    section = table[".note.dlopen"]
    if section["type"] != SHT_NOTE or section["align"] not in (4, 8):
        raise ValueError("section .note.dlopen is of type %d, aligned to %d" % (section["type"], section["align"]))
    offset, size = section["offset"], section["size"]
    entries = []
    position, end = offset, offset + size
    while position < end:
        namesz, descsz, note_type = struct.unpack_from("<III", data, position)
        position += 12
        owner = data[position:position + namesz]
        position += (namesz + 3) & ~3
        text = data[position:position + descsz]
        position += (descsz + 3) & ~3
        if owner != b"FDO\0" or note_type != NOTE_TYPE:
            raise ValueError("foreign note %r of type %#x" % (owner, note_type))
        entries.extend(json.loads(text.rstrip(b"\0").decode()))
    return entries


class DlopenNotes(unittest.TestCase):
    def test_programs_name_the_libraries_they_open(self):
        self.assertTrue(PROGRAMS, "no program given")
        for program in PROGRAMS:
            with self.subTest(program=program):
                with open(program, "rb") as f:
                    data = f.read()
                table = sections(data)
                start = needed(data, table)
                for soname in EXPECTED:
                    self.assertNotIn(soname, start)
                entries = dlopen_notes(data, table)
                by_soname = {}
                for entry in entries:
                    self.assertEqual(set(entry), {"feature", "description", "priority", "soname"})
                    self.assertIn(entry["priority"], ("required", "recommended", "suggested"))
                    self.assertTrue(entry["description"])
                    for soname in entry["soname"]:
                        by_soname[soname] = entry["feature"]
                self.assertEqual(by_soname, EXPECTED)


if __name__ == "__main__":
    unittest.main()
