"""Comparisons of large data for the end-to-end tests: whole archives, maps,
PNG pixels and frames as byte strings, and long lists of pixels or records.

unittest's own assertEqual builds a line diff (difflib) of two long lists or
strings before it reports, which takes minutes on a whole archive's worth of
items; these comparisons report only the sizes, how many items differ and the
first few differences (for an archive, with the lump each offset falls in),
in a time that grows no faster than the data's size."""

import struct
import unittest

# How many differences a report lists.
SHOWN = 8
# Bytes compared at a time; equal blocks are passed over at memory speed.
BLOCK = 1 << 16


def _lumps(data):
    """(offset, size, name) of each lump of `data` when it reads as an
    archive (IWAD or PWAD with a directory inside it), else None."""
    if len(data) < 12 or data[:4] not in (b"IWAD", b"PWAD"):
        return None
    count, start = struct.unpack_from("<ii", data, 4)
    if count < 0 or start < 12 or start + 16 * count > len(data):
        return None
    lumps = []
    for i in range(count):
        offset, size, name = struct.unpack_from("<ii8s", data, start + 16 * i)
        lumps.append((offset, size, name.split(b"\0")[0].decode("latin-1")))
    lumps.append((4, 8, "(header)"))
    lumps.append((start, 16 * count, "(directory)"))
    return lumps


def _place(lumps, offset):
    """Where `offset` falls in an archive: a lump's name and the offset in it."""
    if offset < 4:
        return " (header)"
    for start, size, name in lumps:
        if start <= offset < start + size:
            return f" ({name} +{offset - start})" if not name.startswith("(") else f" {name}"
    return " (no lump)"


def byte_differences(actual, expected):
    """How many offsets of the shorter length hold different bytes, and the
    first SHOWN of those offsets."""
    common = min(len(actual), len(expected))
    count, first = 0, []
    for start in range(0, common, BLOCK):
        end = min(start + BLOCK, common)
        a, e = actual[start:end], expected[start:end]
        if a == e:
            continue
        xored = (int.from_bytes(a, "little") ^ int.from_bytes(e, "little")).to_bytes(
            len(a), "little")
        count += len(xored) - xored.count(0)
        at = 0
        while len(first) < SHOWN:
            at = len(xored) - len(xored[at:].lstrip(b"\0"))
            if at >= len(xored):
                break
            first.append(start + at)
            at += 1
    return count, first


def bytes_report(actual, expected, what="data", unit=None):
    """The report of two byte strings that differ, or None where they are
    equal. `unit` is (size, name) where the data is a row of equal parts
    (frames, say): each offset then names its part."""
    actual, expected = bytes(actual), bytes(expected)
    if actual == expected:
        return None
    count, first = byte_differences(actual, expected)
    lumps = _lumps(expected) or _lumps(actual)
    lines = [f"{what} differs: {len(actual)} bytes, expected {len(expected)}; "
             f"{count} of the {min(len(actual), len(expected))} common offsets differ"]
    for offset in first:
        place = _place(lumps, offset) if lumps else ""
        if unit:
            place = f" ({unit[1]} {offset // unit[0]} +{offset % unit[0]})"
        lines.append(f"  offset {offset}{place}: {actual[offset]:#04x}, "
                     f"expected {expected[offset]:#04x}")
    if count > len(first):
        lines.append(f"  ... and {count - len(first)} more")
    if len(actual) != len(expected):
        longer, name = (actual, "actual") if len(actual) > len(expected) else (expected, "expected")
        tail = longer[min(len(actual), len(expected)):][:16]
        lines.append(f"  the {name} data goes on with {tail.hex(' ')}"
                     + (" ..." if len(longer) - min(len(actual), len(expected)) > 16 else ""))
    return "\n".join(lines)


def _short(item, limit=100):
    text = repr(item)
    return text if len(text) <= limit else text[:limit - 3] + "..."


def items_report(actual, expected, what="items"):
    """The report of two sequences that differ, or None where they are
    equal: the counts, how many positions differ and the first few."""
    actual, expected = list(actual), list(expected)
    if actual == expected:
        return None
    common = min(len(actual), len(expected))
    differing = [i for i in range(common) if actual[i] != expected[i]]
    lines = [f"{what} differ: {len(actual)} items, expected {len(expected)}; "
             f"{len(differing)} of the {common} common positions differ"]
    for i in differing[:SHOWN]:
        a, e = actual[i], expected[i]
        if isinstance(a, (bytes, bytearray)) and isinstance(e, (bytes, bytearray)):
            _, first = byte_differences(a, e)
            at = f", first differing at offset {first[0]}" if first else ""
            lines.append(f"  [{i}]: {len(a)} bytes, expected {len(e)}{at}")
        else:
            lines.append(f"  [{i}]: {_short(a)}, expected {_short(e)}")
    if len(differing) > SHOWN:
        lines.append(f"  ... and {len(differing) - SHOWN} more")
    if len(actual) != len(expected):
        longer, name = (actual, "actual") if len(actual) > len(expected) else (expected, "expected")
        extra = longer[common:]
        lines.append(f"  the {name} items go on with "
                     + ", ".join(_short(item, 40) for item in extra[:3])
                     + (", ..." if len(extra) > 3 else ""))
    return "\n".join(lines)


# From this length on, unittest's own report of two unequal values (a diff of
# their printed forms) is replaced by the short one.
LONG = 256


class Case(unittest.TestCase):
    """A test case whose comparisons of large data report in a moment: the
    two assertions below, and assertEqual itself on long byte strings, lists
    and tuples."""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.addTypeEqualityFunc(bytes, self._equal_bytes)
        self.addTypeEqualityFunc(bytearray, self._equal_bytes)
        self.addTypeEqualityFunc(list, self._equal_items)
        self.addTypeEqualityFunc(tuple, self._equal_items)
        self.addTypeEqualityFunc(dict, self._equal_mappings)

    def assertSameBytes(self, actual, expected, msg=None, what="data", unit=None):
        """Fails, naming the sizes and the first differing offsets, where the
        two byte strings (or files' contents) differ; see bytes_report."""
        report = bytes_report(actual, expected, what, unit)
        if report is not None:
            self.fail(self._formatMessage(msg, report))

    def assertSameItems(self, actual, expected, msg=None, what="items"):
        """Fails, naming the counts and the first differing positions, where
        the two sequences differ."""
        report = items_report(actual, expected, what)
        if report is not None:
            self.fail(self._formatMessage(msg, report))

    def _equal_mappings(self, first, second, msg=None):
        if len(first) < LONG and len(second) < LONG:
            self.assertDictEqual(first, second, msg)
        else:
            self.assertSameItems(sorted(first.items()), sorted(second.items()), msg,
                                 what="items (key, value)")

    def _equal_bytes(self, first, second, msg=None):
        if len(first) < LONG and len(second) < LONG:
            self._baseAssertEqual(first, second, msg)
        else:
            self.assertSameBytes(first, second, msg)

    def _equal_items(self, first, second, msg=None):
        if len(first) < LONG and len(second) < LONG:
            self.assertSequenceEqual(first, second, msg, seq_type=type(first))
        else:
            self.assertSameItems(first, second, msg)
