"""Dialog boxes of a running program, through dialogprobe.exe."""

import json

from .env import HarnessError


def probe(env, cwd, exe="Orvane.exe", press="none", timeout=60):
    """The dialog box a process of exe shows within timeout seconds, as a
    dict (caption, text, buttons, pressed, closed), or None when none came.
    press: ok, cancel, yes, no or none."""
    rc, out, err = env.wine([env.bin / "dialogprobe.exe", "--exe", exe, "--timeout", str(timeout),
                             "--press", press], cwd=cwd, timeout=timeout + 120)
    text = out.decode("utf-8", "replace").strip()
    if rc == 1:
        return None
    if rc not in (0, 3) or not text:
        raise HarnessError(f"dialogprobe failed ({rc}): {text} {err.decode('utf-8', 'replace')}")
    info = json.loads(text.splitlines()[-1])
    info["button_ids"] = [b["id"] for b in info.get("buttons", [])]
    return info
