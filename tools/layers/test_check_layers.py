#!/usr/bin/env python3
"""The layer check on a small tree whose every folder holds a file: each kind of
upward include is named with its file and line, and nothing in order is."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import check_layers  # noqa: E402

FIXTURE = os.path.join(os.path.dirname(__file__), "fixture")


class CheckLayersTest(unittest.TestCase):
    def test_the_fixture_names_each_upward_include_and_nothing_else(self):
        # Each problem up to its reason: the file, the line and the include.
        found = sorted(p.split('": ')[0] + '"' if '": ' in p else p.split(": ")[0]
                       for p in check_layers.check(FIXTURE))
        self.assertEqual(found, sorted([
            'game/cosmetics/C.h:1: includes "game/gameplay/level/L.h"',   # a sibling without an arrow
            'game/gameplay/level/L.h:3: includes "game/ui/U.h"',          # up a layer
            'game/newfolder/N.h:1',                                       # a folder with no layer
            'game/persistence/Q.h:2: includes "../ui/U.h"',               # up, written relative
            'game/services/S.cpp:1: includes "render/R.h"',               # render below app only
            'render/R.h:2: includes "core/B.h"',                          # render on engine alone
        ]))

    def test_the_whole_tree_fails_with_status_one_and_says_how_many(self):
        self.assertEqual(check_layers.main(["--root", FIXTURE]), 1)

    def test_sibling_arrows_that_go_round_are_refused(self):
        saved = set(check_layers.SIBLING_ARROWS)
        try:
            check_layers.SIBLING_ARROWS.add(("game/cosmetics", "game/meta"))
            cycles = check_layers.arrow_cycles()
            self.assertTrue(any(c[0] == c[-1] for c in cycles))
            self.assertIn("sibling arrows form a cycle", check_layers.check(FIXTURE)[0])
        finally:
            check_layers.SIBLING_ARROWS.clear()
            check_layers.SIBLING_ARROWS.update(saved)
        self.assertEqual(check_layers.arrow_cycles(), [])


if __name__ == "__main__":
    unittest.main()
