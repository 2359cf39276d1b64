#!/usr/bin/env python3
"""Runs mirvok on a desktop of its own: an Xvfb, a window manager (openbox), a session bus and a
notification daemon (dunst), each started here; a part that does not start fails the test.

  desktop_test.py <mirvok> window         the window at 2x: whole first frame, on the screen,
                                          painted again after a minimise and restore, centred
                                          in the window manager's fullscreen; a scale too large
                                          lowered; Xft.dpi read
  desktop_test.py <mirvok> notifications  a due reminder through dunst, and its default action

Every wait is for an event, bounded by the test's own deadline."""

import ctypes
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

DEADLINE = 240  # seconds for any one wait, generous under load
children = []
app_log = []  # the app's log file, printed when the test fails
app_binary = []  # the program under test
# The heap checks the suite may run under are for the app: the desktop's own programs (Xvfb,
# openbox, the bus, dunst, the X tools) run without them. The debug allocator's lock is not
# taken over a fork, so dunst's forked script runner could hang on it and never record.
HEAP_CHECKS = ("LD_PRELOAD", "MALLOC_PERTURB_", "GLIBC_TUNABLES")


def for_tool(env):
    return {k: v for k, v in env.items() if k not in HEAP_CHECKS}


def fail(message):
    print("FAIL: " + message, flush=True)
    for path in app_log:
        if os.path.exists(path):
            print("--- " + path + "\n" + open(path, errors="replace").read()[-4000:], flush=True)
    raise SystemExit(1)


def wait_for(what, check, deadline=DEADLINE):
    end = time.monotonic() + deadline
    while time.monotonic() < end:
        result = check()
        if result:
            return result
        time.sleep(0.05)  # a poll interval, not a guess at how long anything takes
    fail("timed out waiting for " + what)


PR_SET_PDEATHSIG = 1
libc = ctypes.CDLL(None, use_errno=True)


def die_with_test():
    # In the child before exec: killed when this test process ends, however it ends.
    libc.prctl(PR_SET_PDEATHSIG, 9)


def start(argv, env, **kw):
    p = subprocess.Popen(argv, env=env if argv[0] in app_binary else for_tool(env),
                         preexec_fn=die_with_test, **kw)
    children.append(p)
    return p


def start_xvfb(env, width, height, dpi):
    read, write = os.pipe()
    xvfb = start(["Xvfb", "-displayfd", str(write), "-screen", "0", f"{width}x{height}x24",
                  "-dpi", str(dpi), "-nolisten", "tcp", "-bs", "-noreset"],
                 env, pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    end = time.monotonic() + DEADLINE
    while not number.endswith(b"\n") and time.monotonic() < end:
        chunk = os.read(read, 16)
        if not chunk:
            break
        number += chunk
    os.close(read)
    if not number.strip():
        fail("Xvfb did not start (exit %s)" % xvfb.poll())
    env["DISPLAY"] = ":" + number.decode().strip()


def start_openbox(env):
    start(["openbox", "--sm-disable"], env, stderr=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    wait_for("openbox to manage the screen",
             lambda: "window id" in run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env))


def run(argv, env, **kw):
    r = subprocess.run(argv, env=for_tool(env), capture_output=True, **kw)
    return r.stdout.decode(errors="replace") if isinstance(r.stdout, bytes) else r.stdout


def rgb(path, env):
    """An image file (PNG, xwd) as raw RGB bytes, through ffmpeg."""
    return subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt",
                           "rgb24", "-"], env=for_tool(env), capture_output=True).stdout


def window_info(env, name="mirvok"):
    out = run(["xwininfo", "-name", name], env)
    info = {}
    for line in out.splitlines():
        line = line.strip()
        if line.startswith("xwininfo: Window id:"):
            info["id"] = line.split()[3]
        for key, field in (("Absolute upper-left X:", "x"), ("Absolute upper-left Y:", "y"),
                           ("Width:", "w"), ("Height:", "h")):
            if line.startswith(key):
                info[field] = int(line.split(":")[1])
        if line.startswith("Map State:"):
            info["state"] = line.split(":")[1].strip()
    return info if "id" in info else None


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def same_picture(a, b):
    """Equal sizes and at most 0.5 % of the bytes off by more than 8."""
    if not a or len(a) != len(b):
        return False
    off = sum(1 for i in range(0, len(a), 7) if abs(a[i] - b[i]) > 8)
    return off <= len(range(0, len(a), 7)) * 0.005


def fresh_env(root, name):
    home = os.path.join(root, name)
    os.makedirs(home)
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR",
                        "MIRVOK_SCALE", "GDK_SCALE", "QT_SCALE_FACTOR")}
    env["MIRVOK_HOME"] = home
    env["HOME"] = home
    # The X libraries SDL loads and unloads again leave leaks LeakSanitizer cannot name; the
    # app's own code is checked for leaks by the unit and headless tests.
    env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
    return env


def window_test(mirvok, root):
    # The reference: the same first screen drawn headless at 2x, from a home of its own.
    ref_env = fresh_env(root, "headless")
    ref_env["MIRVOK_SCALE"] = "2"
    ref_png = os.path.join(root, "headless.png")
    subprocess.run([mirvok, "--headless", "--screenshot", ref_png], env=ref_env, check=True,
                   timeout=DEADLINE, stdout=subprocess.DEVNULL)
    reference = rgb(ref_png, ref_env)
    if len(reference) != 780 * 1688 * 3:
        fail("the headless picture is not 780 x 1688")

    # A 2560 x 2000 screen at 192 dpi (RandR reports no millimetres on Xvfb: the core server's
    # density is what says 2x).
    env = fresh_env(root, "window")
    width, height = 2560, 2000
    start_xvfb(env, width, height, 192)
    start_openbox(env)
    app_log.append(os.path.join(root, "mirvok.log"))
    app = start([mirvok], env, stdout=subprocess.DEVNULL, stderr=open(app_log[-1], "w"))

    def viewable():
        if app.poll() is not None:
            fail("mirvok exited with %s" % app.returncode)
        info = window_info(env)
        return info if info and info.get("state") == "IsViewable" else None

    shot = os.path.join(root, "window.xwd")

    # The checks below wait on while the window is not viewable: a restored window is mapped a
    # moment after it is asked to be.
    def painted_whole():
        info = viewable()
        if not info:
            return False
        subprocess.run(["xwd", "-silent", "-id", info["id"], "-out", shot], env=for_tool(env))
        return same_picture(rgb(shot, env), reference)

    info = wait_for("the window to show", viewable)
    if (info["w"], info["h"]) != (780, 1688):
        fail("the window is %d x %d, not 780 x 1688" % (info["w"], info["h"]))
    wait_for("the window to show the whole gallery at 2x", painted_whole)

    # The app centres the window again once the window manager has framed it.
    def placed():
        info = viewable()
        if not info:
            return None
        inside = (0 <= info["x"] and 0 <= info["y"] and info["x"] + info["w"] <= width
                  and info["y"] + info["h"] <= height)
        return info if inside and abs((info["x"] + info["w"] / 2) - width / 2) <= 2 else None

    info = wait_for("the window to lie centred inside the %d x %d screen" % (width, height), placed)
    print("first frame whole, window at %d,%d inside the screen" % (info["x"], info["y"]))

    # Minimise, then restore: the window must be painted again (no backing store on this server).
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    display = x11.XOpenDisplay(env["DISPLAY"].encode())
    if not display:
        fail("cannot open the X display")
    window = ctypes.c_ulong(int(info["id"], 16))
    x11.XIconifyWindow(ctypes.c_void_p(display), window, 0)
    x11.XFlush(ctypes.c_void_p(display))
    wait_for("the window to be minimised",
             lambda: (window_info(env) or {}).get("state") == "IsUnMapped")
    x11.XMapRaised(ctypes.c_void_p(display), window)
    x11.XFlush(ctypes.c_void_p(display))
    wait_for("the restored window to be painted again", painted_whole)
    print("painted again after minimise and restore")

    # The window manager's fullscreen grows the window to the screen: the picture is drawn whole
    # in its centre, at the same scale, and fills the window again once fullscreen ends.
    def fullscreen(on):
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        event = XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window.value
        event.xclient.message_type = x11.XInternAtom(ctypes.c_void_p(display), b"_NET_WM_STATE", 0)
        event.xclient.format = 32
        event.xclient.data[0] = 1 if on else 0  # add, remove
        event.xclient.data[1] = x11.XInternAtom(ctypes.c_void_p(display),
                                                b"_NET_WM_STATE_FULLSCREEN", 0)
        event.xclient.data[3] = 1  # asked by an application
        mask = (1 << 20) | (1 << 19)  # SubstructureRedirect, SubstructureNotify
        x11.XSendEvent(ctypes.c_void_p(display), ctypes.c_ulong(x11.XDefaultRootWindow(
            ctypes.c_void_p(display))), 0, ctypes.c_long(mask), ctypes.byref(event))
        x11.XFlush(ctypes.c_void_p(display))

    def centred_whole():
        info = viewable()
        if not info or (info["w"], info["h"]) != (width, height):
            return False
        subprocess.run(["xwd", "-silent", "-id", info["id"], "-out", shot], env=for_tool(env))
        screen = rgb(shot, env)
        if len(screen) != width * height * 3:
            return False
        left, top = (width - 780) // 2, (height - 1688) // 2
        middle = b"".join(screen[((top + y) * width + left) * 3:((top + y) * width + left + 780) * 3]
                          for y in range(1688))
        return same_picture(middle, reference) and screen[:3] == reference[:3]

    # The window manager answers at once: a shorter bound, so a window that does not grow fails
    # the test soon.
    fullscreen(True)
    wait_for("the fullscreen window to show the whole gallery in its centre", centred_whole, 30)
    fullscreen(False)
    wait_for("the window back from fullscreen to show the whole gallery", painted_whole, 30)
    x11.XCloseDisplay(ctypes.c_void_p(display))
    print("centred in the window manager's fullscreen, whole again after it")
    app.terminate()
    if app.wait(timeout=DEADLINE) != 0:
        fail("mirvok exited with %s" % app.returncode)

    # A scale the work area cannot hold (3: 1170 x 2532) is lowered to the largest half that
    # fits (2), with one log line.
    too_big = fresh_env(root, "too-big")
    too_big["DISPLAY"] = env["DISPLAY"]
    too_big["MIRVOK_SCALE"] = "3"
    app_log.append(os.path.join(root, "too-big.log"))
    app = start([mirvok], too_big, stdout=subprocess.DEVNULL, stderr=open(app_log[-1], "w"))
    info = wait_for("the window to show", viewable)
    if (info["w"], info["h"]) != (780, 1688):
        fail("at MIRVOK_SCALE=3 the window is %d x %d, not 780 x 1688" % (info["w"], info["h"]))
    app.terminate()
    if app.wait(timeout=DEADLINE) != 0:
        fail("mirvok exited with %s" % app.returncode)
    lowered = [line for line in open(app_log[-1], errors="replace")
               if "larger than the 2560 × 2000 work area: drawing at 2" in line]
    if len(lowered) != 1:
        fail("no single log line says the scale was lowered")
    print("MIRVOK_SCALE=3 lowered to 2 with one log line")

    # The desktop's Xft.dpi (144: 150 %) goes before the server's 192 dpi.
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    display = ctypes.c_void_p(x11.XOpenDisplay(env["DISPLAY"].encode()))
    resources = b"Xft.dpi:\t144\n"
    x11.XChangeProperty(display, ctypes.c_ulong(x11.XDefaultRootWindow(display)),
                        ctypes.c_ulong(x11.XInternAtom(display, b"RESOURCE_MANAGER", 0)),
                        ctypes.c_ulong(31), 8, 0, resources, len(resources))  # XA_STRING, replace
    x11.XCloseDisplay(display)
    xft = fresh_env(root, "xft")
    xft["DISPLAY"] = env["DISPLAY"]
    app = start([mirvok], xft, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    info = wait_for("the window to show", viewable)
    if (info["w"], info["h"]) != (585, 1266):
        fail("with Xft.dpi 144 the window is %d x %d, not 585 x 1266" % (info["w"], info["h"]))
    app.terminate()
    if app.wait(timeout=DEADLINE) != 0:
        fail("mirvok exited with %s" % app.returncode)
    print("Xft.dpi 144 drew at 1.5")


def notifications_test(mirvok, root):
    env = fresh_env(root, "app")
    start_xvfb(env, 1280, 1000, 96)
    bus = start(["dbus-daemon", "--session", "--nofork", "--print-address=1"], env,
                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    address = bus.stdout.readline().decode().strip()
    if not address:
        fail("dbus-daemon did not start")
    env["DBUS_SESSION_BUS_ADDRESS"] = address

    # dunst records each notification it shows through a script of its rule.
    record = os.path.join(root, "shown.jsonl")
    script = os.path.join(root, "record.sh")
    with open(script, "w") as f:
        f.write("#!/bin/sh\nprintf '{\"app\":\"%s\",\"summary\":\"%s\",\"body\":\"%s\","
                "\"icon\":\"%s\",\"entry\":\"%s\"}\\n' \"$DUNST_APP_NAME\" \"$DUNST_SUMMARY\" "
                "\"$DUNST_BODY\" \"$DUNST_ICON_PATH\" \"$DUNST_DESKTOP_ENTRY\" >> " + record + "\n")
    os.chmod(script, 0o755)
    config = os.path.join(root, "dunstrc")
    with open(config, "w") as f:
        f.write("[global]\n    timeout = 0\n    max_icon_size = 64\n"
                "[record]\n    appname = mirvok\n    script = " + script + "\n")
    dunst = start(["dunst", "-config", config], env, stderr=subprocess.DEVNULL,
                  stdout=subprocess.DEVNULL)
    wait_for("dunst to own the notification service",
             lambda: dunst.poll() is None and "org.freedesktop.Notifications" in run(
                 ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                  "/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames"], env))

    # The opener the app hands links to writes them down.
    opened = os.path.join(root, "opened.txt")
    bin_dir = os.path.join(root, "bin")
    os.makedirs(bin_dir)
    with open(os.path.join(bin_dir, "xdg-open"), "w") as f:
        f.write("#!/bin/sh\necho \"$1\" >> " + opened + "\n")
    os.chmod(os.path.join(bin_dir, "xdg-open"), 0o755)
    env["PATH"] = bin_dir + ":" + env.get("PATH", "/usr/bin:/bin")

    # Notifications allowed, and one reminder that fell due while the app was closed.
    home = env["MIRVOK_HOME"]
    os.makedirs(os.path.join(home, "Library", "Preferences"))
    with open(os.path.join(home, "Library", "Preferences", "com.mirvok.app.json"), "w") as f:
        json.dump({"notificationAuthorizationStatus": "authorized"}, f)
    os.makedirs(os.path.join(home, "Library", "Application Support", "Notifications"))
    with open(os.path.join(home, "Library", "Application Support", "Notifications",
                           "pending.json"), "w") as f:
        json.dump({"pending": [{"identifier": "due", "title": "Need a little inspiration?",
                                "body": "Find your look.", "defaultSound": False,
                                "userInfo": {"url": "https://mirvok.example/news"},
                                "fireDate": time.time() - 60}]}, f)

    app_log.append(os.path.join(root, "mirvok.log"))
    app = start([mirvok], env, stdout=subprocess.DEVNULL, stderr=open(app_log[-1], "w"))

    def shown():
        if app.poll() is not None:
            fail("mirvok exited with %s" % app.returncode)
        if not os.path.exists(record):
            return None
        with open(record) as f:
            lines = [json.loads(line) for line in f if line.strip()]
        return lines or None

    notification = wait_for("the due reminder on the desktop", shown)[0]
    expected = {"app": "mirvok", "summary": "Need a little inspiration?",
                "body": "Find your look.", "entry": "mirvok"}
    for key, value in expected.items():
        if notification[key] != value:
            fail("the notification's %s is %r, not %r" % (key, notification[key], value))
    if not notification["icon"].endswith("AppIcon.png") or not os.path.exists(notification["icon"]):
        fail("the notification's icon %r is not the app's" % notification["icon"])
    print("shown by dunst: %s" % notification)

    # dunst runs its rule's script when the notification arrives and shows it on its next pass;
    # an action asked for in between finds nothing on screen and is dropped without an error.
    wait_for("dunst to show the reminder",
             lambda: run(["dunstctl", "count", "displayed"], env).strip() not in ("", "0"))
    # The person clicks it: dunst invokes its default action, and the app routes it.
    if subprocess.run(["dunstctl", "action", "0"], env=for_tool(env)).returncode != 0:
        fail("dunstctl could not invoke the default action")
    wait_for("the reminder's link to be opened",
             lambda: os.path.exists(opened) and "https://mirvok.example/news" in open(opened).read())
    print("the default action opened its link")
    pending = os.path.join(home, "Library", "Application Support", "Notifications", "pending.json")
    with open(pending) as f:
        if any(r["identifier"] == "due" for r in json.load(f)["pending"]):
            fail("the delivered reminder is still pending")
    app.terminate()
    if app.wait(timeout=DEADLINE) != 0:
        fail("mirvok exited with %s" % app.returncode)


def sweep_leftovers():
    """Removes the folders of earlier runs whose test process is gone (their programs went with
    it)."""
    tmp = tempfile.gettempdir()
    for name in os.listdir(tmp):
        parts = name.split("-")
        if len(parts) < 4 or parts[:2] != ["mirvok", "desktop"] or not parts[2].isdigit():
            continue
        try:
            os.kill(int(parts[2]), 0)
            continue
        except ProcessLookupError:
            pass
        except PermissionError:
            continue
        shutil.rmtree(os.path.join(tmp, name), ignore_errors=True)


def main():
    mirvok, which = sys.argv[1], sys.argv[2]
    app_binary.append(mirvok)
    for tool in ("Xvfb", "openbox", "dunst", "dunstctl", "dbus-daemon", "xwd", "xwininfo", "xprop",
                 "ffmpeg"):
        if not shutil.which(tool):
            fail(tool + " is not installed (scripts/install-deps)")
    sweep_leftovers()
    root = tempfile.mkdtemp(prefix="mirvok-desktop-%d-" % os.getpid())
    try:
        {"window": window_test, "notifications": notifications_test}[which](mirvok, root)
    finally:
        for p in reversed(children):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(timeout=30)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        shutil.rmtree(root, ignore_errors=True)
    print("ok")


if __name__ == "__main__":
    main()
