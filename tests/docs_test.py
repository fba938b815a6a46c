"""Every link between the project's pages leads somewhere: the file named
exists, and a #part of it names one of its headings."""

import glob
import os
import re
import tempfile
import unittest

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# [text](target) and ![text](target); the target ends at a blank or ")".
LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")
CODE_BLOCK = re.compile(r"^```.*?^```", re.DOTALL | re.MULTILINE)


def pages(folder):
    return sorted(glob.glob(os.path.join(folder, "*.md")) + glob.glob(os.path.join(folder, "docs", "*.md")))


def anchor(heading):
    """The anchor a heading gets on GitHub and in most Markdown renderers."""
    text = heading.strip().lower()
    return re.sub(r"[^\w\- ]", "", text).replace(" ", "-")


def headings(path):
    with open(path, encoding="utf-8") as page:
        text = CODE_BLOCK.sub("", page.read())
    return {anchor(line.lstrip("#")) for line in text.splitlines() if line.startswith("#")}


def broken_links(page):
    """The links of the page that lead nowhere, each with the reason."""
    with open(page, encoding="utf-8") as source:
        text = CODE_BLOCK.sub("", source.read())
    broken = []
    for target in LINK.findall(text):
        if re.match(r"[a-z]+:", target):
            continue
        name, _, part = target.partition("#")
        path = os.path.normpath(os.path.join(os.path.dirname(page), name)) if name else page
        if not os.path.exists(path):
            broken.append(f"{target}: no such file")
        elif part and (not path.endswith(".md") or part not in headings(path)):
            broken.append(f"{target}: no such heading")
    return broken


class LinkTest(unittest.TestCase):
    def test_every_link_of_every_page_leads_somewhere(self):
        found = pages(SOURCE)
        self.assertIn(os.path.join(SOURCE, "README.md"), found)
        for page in found:
            with self.subTest(os.path.relpath(page, SOURCE)):
                self.assertEqual(broken_links(page), [])

    def test_a_link_to_a_missing_file_or_heading_is_caught(self):
        with tempfile.TemporaryDirectory(prefix="coingame-docs-") as folder:
            os.mkdir(os.path.join(folder, "docs"))
            with open(os.path.join(folder, "README.md"), "w", encoding="utf-8") as page:
                page.write("# Top\n\n## Playing on Windows\n\n[a](docs/b.md) [c](docs/none.md) [d](#playing-on-windows)"
                           " [e](#nowhere) [f](docs/b.md#the-b-page) ![g](none.png) [h](https://example.org/x)\n"
                           "```\n[i](inside/a/code/block.md)\n```\n")
            with open(os.path.join(folder, "docs", "b.md"), "w", encoding="utf-8") as page:
                page.write("# The b page\n\n[back](../README.md#top) [gone](../README.md#gone)\n")
            self.assertEqual([(os.path.relpath(page, folder), broken_links(page)) for page in pages(folder)],
                             [("README.md", ["docs/none.md: no such file", "#nowhere: no such heading",
                                             "none.png: no such file"]),
                              ("docs/b.md", ["../README.md#gone: no such heading"])])


if __name__ == "__main__":
    unittest.main(verbosity=2)
