#!/usr/bin/env python3
"""Readable summaries for scripts/demo: what a run of orvane-setup left behind.

    demo_report.py outcome FILE.json          the run's outcome (from --json)
    demo_report.py files NATIVE_DIR           the installed files with their sizes
    demo_report.py registry ROOT              the installation's registry values
    demo_report.py shortcuts ROOT             the shortcuts on the desktop and in the start menu
    demo_report.py events REPORTS.jsonl [N]   the events the reporting service accepted (from the N-th)
    demo_report.py count REPORTS.jsonl        how many there are
    demo_report.py field FILE.json NAME       one field of an outcome
    demo_report.py native ROOT 'C:\\dir'       the real path of a Windows-shaped path in the root
"""
import json
import os
import sys

EVENTS = {
    "0": "install done",
    "1": "download start",
    "2": "download done",
    "5": "download failed",
    "6": "CRC check failed",
    "7": "install info unreadable",
    "9": "channel",
}
VENDOR_KEY = "HKEY_CURRENT_USER\\Software\\Orvane\\RurerAZ"
UNINSTALL_PREFIX = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{"


def size_text(n):
    for unit in ("B", "KiB", "MiB", "GiB"):
        if n < 1024 or unit == "GiB":
            return f"{n} {unit}" if unit == "B" else f"{n:.1f} {unit}"
        n /= 1024
    return str(n)


def outcome(path):
    with open(path, encoding="utf-8") as f:
        o = json.load(f)
    print(f"  outcome:        {o['outcome']} (exit code {o['exitCode']})")
    if o["installType"] is not None:
        print(f"  install type:   {o['installType']} {o['installTypeName']}")
    if o["serviceVersion"]:
        print(f"  service offers: version {o['serviceVersion']}")
    if o["installDir"]:
        print(f"  install dir:    {o['installDir']}")
    if o["message"]:
        print(f"  message:        {o['message']}")
    print(f"  client started: {'yes' if o['clientStarted'] else 'no'}")
    if o["uninstallerStarted"]:
        print("  uninstaller:    started")
    print(f"  day log:        {o['logFile']}")


def files(top):
    if not os.path.isdir(top):
        print("  (no install directory)")
        return
    found = False
    for base, dirs, names in os.walk(top):
        dirs.sort()
        for name in sorted(names):
            full = os.path.join(base, name)
            print(f"  {os.path.relpath(full, top):<24} {size_text(os.path.getsize(full)):>10}")
            found = True
    if not found:
        print("  (empty)")


def registry_sections(root):
    """(section name, [value lines]) of both hive files, in file order."""
    for hive in ("HKCU.reg", "HKLM.reg"):
        path = os.path.join(root, "registry", hive)
        if not os.path.exists(path):
            continue
        section = None
        lines = []
        with open(path, encoding="utf-8", errors="replace") as f:
            for raw in f:
                line = raw.rstrip("\r\n")
                if line.startswith("[") and line.endswith("]"):
                    if section is not None:
                        yield section, lines
                    section, lines = line[1:-1], []
                elif section is not None and line.strip():
                    lines.append(line)
        if section is not None:
            yield section, lines


def registry(root):
    shown = False
    for section, lines in registry_sections(root):
        if section == VENDOR_KEY or section.startswith(UNINSTALL_PREFIX):
            print(f"  [{section}]")
            for line in lines:
                print(f"    {line}")
            shown = True
    if not shown:
        print("  (no vendor key, no uninstall entry)")


def shortcuts(root):
    users = os.path.join(root, "drives", "c", "Users")
    found = False
    for base, dirs, names in os.walk(users):
        dirs.sort()
        for name in sorted(names):
            if not name.lower().endswith(".lnk"):
                continue
            target = ""
            with open(os.path.join(base, name), encoding="utf-8", errors="replace") as f:
                for line in f:
                    if line.startswith("Exec="):
                        target = line[5:].strip()
            where = os.path.relpath(base, users)
            print(f"  {where}/{name}")
            print(f"      -> {target}")
            found = True
    if not found:
        print("  (none)")


def read_reports(path):
    reports = []
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            reports = [json.loads(line) for line in f if line.strip()]
    return reports


def events(path, first=0):
    reports = read_reports(path)[first:]
    if not reports:
        print("  (none)")
    for r in reports:
        fields = r.get("fields", [])
        event = fields[8] if len(fields) > 8 else "?"
        detail = fields[9] if len(fields) > 9 else ""
        when = fields[0] if fields else ""
        name = EVENTS.get(event, "?")
        extra = f"  detail {detail!r}" if detail else ""
        print(f"  {when}  event {event:>2} {name:<24} over {r.get('scheme', '?')}{extra}")


def native(root, path):
    """Drive X: is ROOT/drives/x, except Z:, the real root directory."""
    path = path.replace("\\", "/")
    if len(path) >= 2 and path[1] == ":":
        letter, rest = path[0].lower(), path[2:]
        base = "/" if letter == "z" else os.path.join(root, "drives", letter)
        return os.path.normpath(os.path.join(base, rest.lstrip("/")))
    return path


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    what, arg = argv[1], argv[2]
    if what == "outcome":
        outcome(arg)
    elif what == "files":
        files(arg)
    elif what == "registry":
        registry(arg)
    elif what == "shortcuts":
        shortcuts(arg)
    elif what == "events":
        events(arg, int(argv[3]) if len(argv) > 3 else 0)
    elif what == "count":
        print(len(read_reports(arg)))
    elif what == "field":
        with open(arg, encoding="utf-8") as f:
            value = json.load(f).get(argv[3])
        print("" if value is None else str(value).lower() if isinstance(value, bool) else value)
    elif what == "native":
        print(native(arg, argv[3]))
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
