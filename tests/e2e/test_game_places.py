"""huevox2-map init's search for the game archives a player has, over a
scratch tree that stands in for every place (the home folder, the data
folders, the variables' folders, Steam's libraries): each place, each
edition told by the lumps its archive holds, the order, and --list's text.
No place outside the scratch tree is looked in: HUEVOX2_FREEDOOM_DIR stands
in for /usr/share/games/doom."""

import os
import unittest

import support
from support import Scratch, mapper, picture, wad

# Each edition and the lumps that tell it apart; the file names say nothing
# of what is in them.
EDITIONS = [
    ("Doom II: Hell on Earth", ["MAP01"]),
    ("Doom II: Hell on Earth (re-release)", ["MAP01", "DMENUPIC"]),
    ("The Ultimate Doom", ["E1M1", "E2M1", "E3M1", "E4M1"]),
    ("The Ultimate Doom (re-release)", ["E1M1", "E4M1", "DMENUPIC"]),
    ("Doom (registered)", ["E1M1", "E2M1", "E3M1"]),
    ("Doom (shareware)", ["E1M1"]),
    ("Final Doom: TNT: Evilution", ["MAP01", "REDTNT2"]),
    ("Final Doom: The Plutonia Experiment", ["MAP01", "CAMO1"]),
    # Freedoom holds TNT's and Plutonia's lumps too.
    ("Freedoom: Phase 2", ["MAP01", "FREEDOOM", "REDTNT2", "CAMO1"]),
    ("Freedoom: Phase 1", ["E1M1", "E4M1", "FREEDOOM", "REDTNT2", "CAMO1"]),
    ("FreeDM", ["MAP01", "FREEDOOM", "FREEDM"]),
]
EDITION_LUMPS = dict(EDITIONS)

# Each place: what sets it (variables, with {root} for the scratch tree),
# the folder an archive goes in, and the place's name in --list.
STEAM_VDF = ('"libraryfolders"\n{\n\t"0"\n\t{\n\t\t"path"\t\t"{root}/library"\n'
             '\t\t"label"\t\t""\n\t}\n}\n')
PLACES = [
    ("$HUEVOX2_FREEDOOM_DIR", {"HUEVOX2_FREEDOOM_DIR": "{root}/freedoom-dir"}, "freedoom-dir"),
    ("$DOOMWADDIR", {"DOOMWADDIR": "{root}/waddir"}, "waddir"),
    ("$DOOMWADPATH", {"DOOMWADPATH": "{root}/none:{root}/path-b"}, "path-b"),
    ("$XDG_DATA_HOME/games/doom", {"XDG_DATA_HOME": "{root}/data"}, "data/games/doom"),
    ("$XDG_DATA_HOME/games/doom", {"XDG_DATA_HOME": ""}, "home/.local/share/games/doom"),
    ("$XDG_DATA_DIRS/games/doom", {"XDG_DATA_DIRS": "{root}/a:{root}/b"}, "b/games/doom"),
    ("Steam", {}, "home/.steam/steam/steamapps/common/Doom 2/base"),
    ("Steam", {}, "home/.local/share/Steam/steamapps/common/Ultimate Doom/base"),
    ("Steam", {}, "home/.local/share/Steam/steamapps/common/Doom 2/rerelease"),
    ("Steam", {}, "library/steamapps/common/Doom 2/finaldoombase"),
]


def game_archive(lumps):
    """A small IWAD holding `lumps` (empty) and a marine of one pixel."""
    return wad([(name, b"") for name in lumps]
               + [("PLAYPAL", bytes(768)), ("PLAYA1", picture([[(0, [112])]]))])[0]


@support.skip_if_emulated("the places are POSIX folders and variables")
class GamePlaces(unittest.TestCase):
    def setUp(self):
        self.tree = Scratch()
        self.addCleanup(self.tree.close)
        self.here = Scratch()
        self.addCleanup(self.here.close)
        self.root = self.tree.path
        # The Steam libraries' list, which names one more library.
        os.makedirs(self.tree.file("home/.local/share/Steam/steamapps"))
        os.makedirs(self.tree.file("library"))
        self.tree.write("home/.local/share/Steam/steamapps/libraryfolders.vdf",
                        STEAM_VDF.replace("{root}", self.root).encode())
        # HUEVOX2_FREEDOOM_DIR, set to an empty folder, keeps init away from
        # /usr/share/games/doom.
        os.makedirs(self.tree.file("nothing"))

    def env(self, variables=()):
        env = support.game_places(self.root, HUEVOX2_FREEDOOM_DIR=self.tree.file("nothing"))
        for name, value in dict(variables).items():
            env[name] = value.replace("{root}", self.root)
        return env

    def put(self, folder, name, lumps):
        os.makedirs(self.tree.file(folder), exist_ok=True)
        path = self.tree.file(os.path.join(folder, name))
        with open(path, "wb") as f:
            f.write(game_archive(lumps))
        return path

    def listed(self, env):
        """(path, edition, place) of each archive --list shows, in order."""
        result = mapper(self.here, "init", "--list", env=env)
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = result.stdout.decode().splitlines()
        # First, each folder named in a variable that is no folder.
        while lines and " names no folder: " in lines[0]:
            where, written = lines.pop(0).split(" names no folder: ")
            self.assertTrue(where.startswith("$"), where)
            self.assertFalse(os.path.isdir(written), written)
            self.assertIn(written, env[where[1:]])
        self.assertEqual(lines[0], "Game archives found, in the order init takes them:")
        self.assertEqual(lines[-1],
                         "init takes the first; to take another: huevox2-map init ARCHIVE")
        entries = []
        for path_line, what_line in zip(lines[1:-1:2], lines[2:-1:2]):
            number, path = path_line.split(". ", 1)
            self.assertEqual(int(number), len(entries) + 1)
            edition, place = what_line.strip().split(", from ")
            entries.append((path, edition, place))
        return entries

    def test_each_place_is_looked_in(self):
        for where, variables, folder in PLACES:
            with self.subTest(folder):
                path = self.put(folder, "game.wad", ["MAP01"])
                try:
                    self.assertEqual(self.listed(self.env(variables)),
                                     [(path, "Doom II: Hell on Earth", where)])
                finally:
                    os.remove(path)

    def test_each_edition_is_told_by_its_lumps(self):
        for edition, lumps in EDITIONS:
            with self.subTest(edition):
                # A name that would say another game.
                path = self.put("waddir", "doom2.wad" if "E1M1" in lumps else "doom.wad", lumps)
                try:
                    self.assertEqual(self.listed(self.env({"DOOMWADDIR": "{root}/waddir"})),
                                     [(path, edition, "$DOOMWADDIR")])
                finally:
                    os.remove(path)

    def test_what_is_no_game_archive_is_left_out(self):
        self.put("waddir", "level.wad", ["PLAYPAL"])  # no level of either game
        with open(self.tree.file("waddir/patch.wad"), "wb") as f:
            f.write(wad([("MAP01", b"")], kind=b"PWAD")[0])
        with open(self.tree.file("waddir/short.wad"), "wb") as f:
            f.write(b"IWAD\x05\0\0\0")
        os.makedirs(self.tree.file("waddir/folder.wad"))
        self.put("waddir", "notes.txt", ["MAP01"])  # only *.wad files are read
        result = mapper(self.here, "init", "--list",
                        env=self.env({"DOOMWADDIR": "{root}/waddir"}))
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertTrue(result.stdout.startswith(
            b"No game archive found. Looked in:\n  " + self.tree.file("nothing").encode()
            + b"  ($HUEVOX2_FREEDOOM_DIR)\n  " + self.tree.file("waddir").encode()
            + b"  ($DOOMWADDIR)\n"), result.stdout)
        self.assertEqual(os.listdir(self.here.path), [])

    def test_the_order_and_the_list(self):
        variables = {}
        expected = []
        for number, (where, setting, folder) in enumerate(PLACES):
            if where == "$XDG_DATA_HOME/games/doom" and "XDG_DATA_HOME" in variables:
                continue  # the home folder's default stands only when the variable is unset
            variables.update(setting)
            expected.append((self.put(folder, f"game{number}.wad", ["MAP01"]),
                             "Doom II: Hell on Earth", where))
        # In one folder, the players' own games before Freedoom, whatever
        # their names.
        expected.insert(2, (self.put("waddir", "a.wad", ["MAP01", "FREEDOOM"]),
                            "Freedoom: Phase 2", "$DOOMWADDIR"))
        # A folder reached twice is looked in once, at its first place.
        variables["DOOMWADPATH"] += ":{root}/waddir"
        env = self.env(variables)
        self.assertEqual(self.listed(env), expected)

        result = mapper(self.here, "init", env=env)
        self.assertEqual(result.returncode, 0, result.stderr)
        first = expected[0][0]
        self.assertTrue(result.stdout.decode().startswith(
            f"Found {len(expected)} game archives; taking the first, {first} "
            f"(Doom II: Hell on Earth, from $HUEVOX2_FREEDOOM_DIR).\n"
            "To list them: huevox2-map init --list\n"
            "To take another: huevox2-map init ARCHIVE\n"
            f"Copied {first} to doom2.wad, the name huevox2 looks for.\n"), result.stdout)
        with open(first, "rb") as f:
            self.assertEqual(self.here.read("doom2.wad"), f.read())

    def test_one_archive_is_named_and_the_copy_takes_the_name_of_its_maps(self):
        path = self.put("waddir", "doom2.wad", EDITION_LUMPS["Freedoom: Phase 1"])
        result = mapper(self.here, "init", env=self.env({"DOOMWADDIR": "{root}/waddir"}))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(result.stdout.decode().startswith(
            f"Found {path} (Freedoom: Phase 1, from $DOOMWADDIR).\n"
            f"Copied {path} to doom.wad, the name huevox2 looks for.\n"), result.stdout)
        self.assertEqual(sorted(os.listdir(self.here.path)), ["doom.wad", "play.dat"])
        with open(path, "rb") as f:
            self.assertEqual(f.read(), game_archive(EDITION_LUMPS["Freedoom: Phase 1"]),
                             "the archive was written to")

    def test_names_that_would_forge_or_reverse_a_line_are_shown_with_question_marks(self):
        # A line feed would forge a line of the list; U+202E (right-to-left
        # override) shows the rest of the line reversed; a tab and a zero
        # width space move or hide what follows.
        names = {"nl\nFAKE LINE.wad": "nl?FAKE LINE.wad",
                 "rlo\u202edaw.wad": "rlo?daw.wad",
                 "tab\tzero\u200bwidth.wad": "tab?zero?width.wad"}
        for name in names:
            self.put("waddir", name, ["MAP01"])
        result = mapper(self.here, "init", "--list",
                        env=self.env({"DOOMWADDIR": "{root}/waddir"}))
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = result.stdout.decode().split("\n")
        folder = self.tree.file("waddir")
        shown = sorted(line.split(". ", 1)[1] for line in lines if line[:4].strip().endswith("."))
        self.assertEqual(shown, sorted(os.path.join(folder, n) for n in names.values()))
        # The heading, two lines for each archive, the closing line.
        self.assertEqual(len(lines), 1 + 2 * len(names) + 1 + 1, result.stdout)
        self.assertEqual(lines[-1], "")
        self.assertNotIn("\u202e", result.stdout.decode())
        self.assertFalse(any(line.startswith("FAKE") for line in lines))

        # The one it takes, when init names it.
        taken = mapper(self.here, "init", env=self.env({"DOOMWADDIR": "{root}/waddir"}))
        self.assertEqual(taken.returncode, 0, taken.stderr)
        first = taken.stdout.decode().split("\n")[0]
        self.assertIn(f"taking the first, {folder}/", first)
        self.assertNotIn("\t", first)

    def test_list_takes_no_archive(self):
        result = mapper(self.here, "init", "--list", "game.wad", env=self.env())
        self.assertEqual(result.returncode, 2)
        self.assertIn(b"init --list lists what init finds; it takes no ARCHIVE", result.stderr)


if __name__ == "__main__":
    unittest.main()
