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


def round_up(value, step):
    return -(-value // step) * step


def notes(blob, align):
    """(owner, type, text) of each note in the bytes of a note section aligned
    to align. A note starts at a multiple of the section's alignment; its name
    and text are padded to 8 bytes in a section aligned to 8, else to 4. What
    lies between notes is zero padding: a compiler may align each note object
    more than the notes need (AddressSanitizer gives every global 32 bytes and
    a zero-filled red zone after it)."""
    pad = 8 if align == 8 else 4
    result = []
    position = 0
    while position + 12 <= len(blob):
        if not any(blob[position:position + 12]):
            position += max(align, 4)  # padding up to the next note
            continue
        namesz, descsz, note_type = struct.unpack_from("<III", blob, position)
        owner = blob[position + 12:position + 12 + namesz]
        position = round_up(position + 12 + namesz, pad)
        text = blob[position:position + descsz]
        position = round_up(position + descsz, pad)
        if position > len(blob):
            raise ValueError("a note runs past the end of its section")
        result.append((owner, note_type, text))
        position = round_up(position, max(align, 4))
    if any(blob[position:]):
        raise ValueError("bytes after the last note")
    return result


def dlopen_notes(data, table):
    """The JSON entries of every note in .note.dlopen."""
    section = table[".note.dlopen"]
    if section["type"] != SHT_NOTE:
        raise ValueError("section .note.dlopen is of type %d" % section["type"])
    blob = data[section["offset"]:section["offset"] + section["size"]]
    entries = []
    for owner, note_type, text in notes(blob, section["align"]):
        if owner != b"FDO\0" or note_type != NOTE_TYPE:
            raise ValueError("foreign note %r of type %#x" % (owner, note_type))
        entries.extend(json.loads(text.rstrip(b"\0").decode()))
    return entries


def note_bytes(owner, note_type, text, pad=4):
    head = struct.pack("<III", len(owner), len(text), note_type) + owner
    head += b"\0" * (-len(head) % pad)
    return head + text + b"\0" * (-len(text) % pad)


class DlopenNotes(unittest.TestCase):
    def test_notes_are_read_at_their_alignment(self):
        one = note_bytes(b"FDO\0", NOTE_TYPE, b'[{"a":1}]\0')
        two = note_bytes(b"FDO\0", NOTE_TYPE, b'[{"b":22}]\0\0')
        expected = [(b"FDO\0", NOTE_TYPE, b'[{"a":1}]\0'), (b"FDO\0", NOTE_TYPE, b'[{"b":22}]\0\0')]
        # One after the other, 4-byte aligned.
        self.assertEqual(notes(one + two, 4), expected)
        # Each object 32-byte aligned and followed by a zero red zone of 32
        # bytes or more, as a sanitizer build lays them out.
        def red_zoned(note):
            return note + b"\0" * (32 + (-len(note) % 32))
        self.assertEqual(notes(red_zoned(one) + red_zoned(two), 32), expected)
        # Names and texts padded to 8 in a section aligned to 8.
        eight = note_bytes(b"FDO\0", NOTE_TYPE, b'[{"a":1}]\0', 8) + note_bytes(b"FDO\0", NOTE_TYPE, b'[{"b":22}]\0\0', 8)
        self.assertEqual([text.rstrip(b"\0") for _, _, text in notes(eight, 8)], [b'[{"a":1}]', b'[{"b":22}]'])
        with self.assertRaises(ValueError):
            notes(one[:-4], 4)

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
