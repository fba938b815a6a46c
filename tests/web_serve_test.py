"""web/serve-site, the page's own server: a file's compressed copy goes to a
browser that takes its encoding, Brotli first, labelled with its
Content-Encoding; anything else gets the file itself; every answer for a
file with copies varies with Accept-Encoding, and one for a file without
says nothing of it."""

import gzip
import http.client
import os
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PAGE = "<!DOCTYPE html>\n<title>ページ</title>\n".encode()
SCRIPT = b"console.log('script');\n" * 40
# The server sends a copy as it lies; a copy need not be real Brotli here.
SCRIPT_BR = b"the Brotli copy of script.js"
LEGACY = b"var legacy = true;\n" * 40


class ServeSiteTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        files = {
            "index.html": PAGE, "index.html.gz": gzip.compress(PAGE, mtime=0), "index.html.br": b"the page in Brotli",
            "script.js": SCRIPT, "script.js.gz": gzip.compress(SCRIPT, mtime=0), "script.js.br": SCRIPT_BR,
            "legacy.js": LEGACY, "legacy.js.gz": gzip.compress(LEGACY, mtime=0),
            "game.wasm": b"\0asm\1\0\0\0", "orphan.js.gz": gzip.compress(LEGACY, mtime=0),
        }
        for name, data in files.items():
            with open(os.path.join(cls.folder.name, name), "wb") as file:
                file.write(data)
        cls.server = subprocess.Popen([sys.executable, os.path.join(SOURCE, "web", "serve-site"), cls.folder.name,
                                       "--port", "0"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        address = cls.server.stdout.readline().decode()
        if not address.startswith("http://127.0.0.1:"):
            cls.server.kill()
            raise RuntimeError(f"web/serve-site wrote {address!r} where its address belongs")
        cls.port = int(address.rstrip("/\n").rsplit(":", 1)[1])

    @classmethod
    def tearDownClass(cls):
        cls.server.kill()
        cls.server.wait()
        cls.server.stdout.close()
        cls.folder.cleanup()

    def get(self, path, accept=None, method="GET", asked=None):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30)
        try:
            connection.request(method, path, headers={**({} if accept is None else {"Accept-Encoding": accept}),
                                                      **(asked or {})})
            response = connection.getresponse()
            return response.status, response.headers, response.read()
        finally:
            connection.close()

    def test_the_encoding_sent_follows_what_the_browser_takes(self):
        gzipped = gzip.compress(SCRIPT, mtime=0)
        cases = [
            (None, None, SCRIPT),
            ("", None, SCRIPT),
            ("identity", None, SCRIPT),
            ("gzip, deflate, br, zstd", "br", SCRIPT_BR),
            ("gzip, deflate", "gzip", gzipped),
            ("GZIP", "gzip", gzipped),
            ("br;q=0, gzip", "gzip", gzipped),
            ("br;q=0.1, gzip;q=0.9", "br", SCRIPT_BR),
            ("gzip;q=0, br;q=0", None, SCRIPT),
            ("gzip;q=nonsense", None, SCRIPT),
            ("*", "br", SCRIPT_BR),
            ("*;q=0", None, SCRIPT),
            ("br;q=0, *", "gzip", gzipped),
            ("deflate", None, SCRIPT),
        ]
        for accept, coding, body in cases:
            with self.subTest(accept=accept):
                status, headers, sent = self.get("/script.js", accept)
                self.assertEqual(status, 200)
                self.assertEqual(headers.get("Content-Encoding"), coding)
                self.assertEqual(headers["Content-Type"], "text/javascript")
                self.assertEqual(headers["Vary"], "Accept-Encoding")
                self.assertEqual(headers["Content-Length"], str(len(body)))
                self.assertEqual(sent, body)

    def test_a_browser_that_asks_whether_a_file_changed_gets_a_304_while_it_has_not(self):
        _, first, _ = self.get("/script.js", "br")
        self.assertEqual(first["Cache-Control"], "no-cache")
        cases = [
            ({"If-Modified-Since": first["Last-Modified"]}, 304, b""),
            ({"If-Modified-Since": "Thu, 01 Jan 1998 00:00:00 GMT"}, 200, SCRIPT_BR),
            ({"If-Modified-Since": "not a date"}, 200, SCRIPT_BR),
            ({"If-Modified-Since": first["Last-Modified"], "If-None-Match": '"tag"'}, 200, SCRIPT_BR),
        ]
        for asked, status, body in cases:
            with self.subTest(asked=asked):
                answer, headers, sent = self.get("/script.js", "br", asked=asked)
                self.assertEqual((answer, headers["Vary"], sent), (status, "Accept-Encoding", body))

    def test_a_file_with_a_gzip_copy_alone_sends_it_to_a_browser_that_takes_both(self):
        status, headers, sent = self.get("/legacy.js", "gzip, br")
        self.assertEqual((status, headers.get("Content-Encoding"), headers["Vary"]), (200, "gzip", "Accept-Encoding"))
        self.assertEqual(gzip.decompress(sent), LEGACY)

    def test_the_folder_sends_its_page_compressed_as_html(self):
        status, headers, sent = self.get("/?seed=1", "gzip")
        self.assertEqual((status, headers["Content-Type"], headers.get("Content-Encoding")), (200, "text/html", "gzip"))
        self.assertEqual(gzip.decompress(sent), PAGE)

    def test_a_head_request_gets_the_copy_s_headers_and_no_body(self):
        status, headers, sent = self.get("/script.js", "br", method="HEAD")
        self.assertEqual((status, headers.get("Content-Encoding"), headers["Content-Length"], sent),
                         (200, "br", str(len(SCRIPT_BR)), b""))

    def test_a_file_without_copies_goes_as_it_is_and_says_nothing_of_encodings(self):
        status, headers, sent = self.get("/game.wasm", "gzip, br")
        self.assertEqual((status, headers["Content-Type"], sent), (200, "application/wasm", b"\0asm\1\0\0\0"))
        self.assertNotIn("Content-Encoding", headers)
        self.assertNotIn("Vary", headers)

    def test_a_copy_asked_for_by_its_own_name_goes_as_it_is(self):
        status, headers, sent = self.get("/script.js.br", "br")
        self.assertEqual((status, sent), (200, SCRIPT_BR))
        self.assertNotIn("Content-Encoding", headers)

    def test_a_copy_whose_file_is_gone_is_not_sent_for_it(self):
        status, headers, _ = self.get("/orphan.js", "gzip, br")
        self.assertEqual(status, 404)
        self.assertNotIn("Content-Encoding", headers)


if __name__ == "__main__":
    unittest.main()
