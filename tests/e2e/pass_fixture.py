"""A small archive with player sprites and maps that name its pixels, shared
by the end-to-end tests of the pass and of the command line."""

import support

# The art's pixels hold this index before a pass; no test uses it as a base
# index or a colour, so every byte a pass writes shows.
UNTOUCHED = 254
PROBE_LINES = ("Bitmap PLAYA1 found in Doom.Wad", "Proceeding with update modifications")
FAREWELL_LINES = ("", "Thanks for using HUEVOX2 by Trelkin", "")
DONE_LINES = ("", "", "Done!", "", "")


class SpriteArchive:
    """An archive with PLAYPAL, PLAYA1 of `count` pixels (columns of up to 40,
    one post each) and a lump that is no sprite after it. `art` gives the
    pixel bytes (UNTOUCHED when None); `lead` moves the lumps in the file."""

    def __init__(self, count, art=None, lead=b""):
        art = list(art) if art is not None else [UNTOUCHED] * count
        self.columns = [[(0, art[i:i + 40])] for i in range(0, count, 40)]
        self.data, offsets = support.wad(
            [("PLAYPAL", bytes(768)), ("PLAYA1", support.picture(self.columns)),
             ("STBAR", b"\x11" * 64)], lead=lead)
        self.playa1 = offsets["PLAYA1"]
        self.stbar = offsets["STBAR"]
        self.delta = self.playa1 - support.REFERENCE_ANCHOR
        self.pixels = support.pixel_offsets(self.playa1, self.columns)

    def position(self, offset):
        """The map position that lands on the 0-based file `offset`."""
        return offset + 1 - self.delta

    def records(self, bases):
        """One record per base index, on the pixels in order (round and
        round when there are more bases than pixels)."""
        return [(self.position(self.pixels[i % len(self.pixels)]), b + 1)
                for i, b in enumerate(bases)]

    def written(self, data):
        """The pixel bytes of `data`, an archive after a pass, in order."""
        return [data[o] for o in self.pixels]


def pass_run(scratch, archive, play_dat, args, name="doom.wad"):
    """Writes the archive and map into the scratch folder and runs the
    program. Returns (CompletedProcess, archive bytes afterwards)."""
    scratch.write(name, archive.data)
    if play_dat is not None:
        scratch.write("play.dat", play_dat)
    result = support.run(scratch, args)
    return result, scratch.read(name)


def fatal_screen(message):
    """The start of a fatal report as a redirected output shows it."""
    return ("\r\n" + message + " in module HUEVOX2X at address ").encode()
