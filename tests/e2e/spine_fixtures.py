"""Archives and maps shared by the probe and main-sequence tests."""

import struct

from support import REFERENCE_ANCHOR, picture, pixel_map, pixel_offsets, wad

# A small player sprite: two columns, one post each.
COLUMNS = [[(0, [5, 6, 7])], [(1, [112, 113])]]


def sprite_archive(lumps=None):
    """An archive holding PLAYA1 (and any further lumps). Returns
    (bytes, offsets) as wad() does."""
    return wad(lumps or [("PLAYA1", picture(COLUMNS))])


def map_for(data_offset, sprite_offset=None):
    """play.dat naming every pixel of the sprite at `sprite_offset` (default:
    the PLAYA1 at `data_offset`), with its present colour as base index,
    recorded for an archive whose PLAYA1 lies at `data_offset`."""
    if sprite_offset is None:
        sprite_offset = data_offset
    delta = data_offset - REFERENCE_ANCHOR
    return [(o + 1 - delta, o) for o in pixel_offsets(sprite_offset, COLUMNS)]


def map_bytes(archive, records):
    """The play.dat bytes: each record's stored colour is the byte it names
    plus one."""
    return pixel_map([(p, archive[o] + 1) for p, o in records])


def entry(position, name, size=0):
    """One 16-byte directory entry."""
    return struct.pack("<ii8s", position, size, name)
