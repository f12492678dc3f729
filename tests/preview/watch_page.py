"""Opens a page in headless Chromium through the DevTools protocol (over a pipe, standard library only)
and waits for texts to appear in it, without ever reloading it itself.

usage: watch_page.py CHROMIUM PROFILE_DIR URL FIRST_TEXT LATER_TEXT DEADLINE_SECONDS
Prints "first" once FIRST_TEXT is in the page, then waits for a line on standard input (the test has
changed the site), then prints "later" once LATER_TEXT is in the page. Exit 0 when both were seen in
time, 1 at the deadline, 2 when the browser could not be driven.
"""
import json
import os
import subprocess
import sys
import time


class Browser:
    def __init__(self, chromium, profile):
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()
        def pipes_at_3_and_4():
            # The browser reads commands on fd 3 and writes answers on fd 4. Moved out of the way
            # first, as either pipe may already sit at 3 or 4.
            r, w = os.dup(to_browser_r), os.dup(from_browser_w)
            os.dup2(r, 3)
            os.dup2(w, 4)

        self.process = subprocess.Popen(
            [chromium, "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--no-default-browser-check", "--disable-extensions", "--disable-background-networking",
             "--user-data-dir=" + profile, "--remote-debugging-pipe", "about:blank"],
            preexec_fn=pipes_at_3_and_4, pass_fds=(3, 4),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.next_id = 0
        self.buffer = b""

    def call(self, method, params=None, session=None):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        while True:
            while b"\0" not in self.buffer:
                chunk = os.read(self.from_browser, 65536)
                if not chunk:
                    raise RuntimeError("the browser closed its pipe")
                self.buffer += chunk
            raw, self.buffer = self.buffer.split(b"\0", 1)
            answer = json.loads(raw)
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise RuntimeError(str(answer["error"]))
                return answer.get("result", {})

    def close(self):
        try:
            self.call("Browser.close")
        except Exception:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def page_text(browser, session):
    result = browser.call("Runtime.evaluate", {"expression": "document.body ? document.body.innerText : ''",
                                               "returnByValue": True}, session)
    return result.get("result", {}).get("value", "")


def wait_for(browser, session, text, deadline):
    while time.monotonic() < deadline:
        try:
            if text in page_text(browser, session):
                return True
        except RuntimeError:
            pass  # the page is between two loads
        time.sleep(0.1)
    return False


def main():
    chromium, profile, url, first, later, seconds = sys.argv[1:7]
    browser = Browser(chromium, profile)
    try:
        target = browser.call("Target.createTarget", {"url": url})["targetId"]
        session = browser.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        if not wait_for(browser, session, first, time.monotonic() + float(seconds)):
            print("first text never shown", flush=True)
            return 1
        print("first", flush=True)
        sys.stdin.readline()
        if not wait_for(browser, session, later, time.monotonic() + float(seconds)):
            print("later text never shown", flush=True)
            return 1
        print("later", flush=True)
        return 0
    except (RuntimeError, OSError, KeyError) as problem:
        print("browser: %s" % problem, flush=True)
        return 2
    finally:
        browser.close()


sys.exit(main())
