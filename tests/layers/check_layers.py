#!/usr/bin/env python3
"""Fails when a source file includes from a folder that its layer may not use, or when a layer below the flow
reads one of the core's globals.

Usage: check_layers.py SRC_DIR
"""
import pathlib
import re
import sys

# Which folders each folder's files may include from, bottom up. A folder may always include its own files.
ALLOWED = {
    "core/fast": [],
    "core/platform": [],
    "core/plist": ["core/platform", "core/fast"],
    "core/fields": ["core/platform", "core/text"],
    "core/settings": ["core/platform", "core/fields", "core/text"],
    "core/text": ["core/platform"],
    "core/library": ["core/platform", "core/plist", "core/fields", "core/settings", "core/text", "core/fast"],
    "core/export": ["core/platform", "core/fields", "core/settings", "core/text", "core/library", "core/fast"],
    "core/music": ["core/platform", "core/fields", "core/text", "core/library", "core/export", "core/fast"],
    "core/html": ["core/platform", "core/fields", "core/settings", "core/text", "core/library", "core/export"],
    "core/flow": ["core/platform", "core/fields", "core/settings", "core/text", "core/library", "core/export",
                  "core/html", "core/music"],
    "cli": ["core/*"],
    "gui": ["core/*"],
    "app": ["core/*", "gui"],
}

# Headers that only their own folder may include.
PRIVATE = {
    "core/plist/PropertyListBuilder.h",
    "core/plist/PropertyListDocument.h",
    "core/plist/PropertyListEncoding.h",
    "core/plist/PropertyListError.h",
    "core/plist/PropertyListReader.h",
    "core/plist/PropertyListScanner.h",
    "core/plist/PropertyListSource.h",
}

# The layers that make an export from what they are given: nothing in them reads the settings store, the export
# choices, the user interaction or the string table. Options come in as values built by a front end (through
# the flow layer), results go out as return values. A header that carries one of those globals may not be
# included there, and its accessors may not be named.
NO_GLOBALS = ["core/fields", "core/text", "core/library", "core/export", "core/music", "core/html"]
GLOBAL_HEADERS = {
    "core/platform/UserDefaults.h",
    "core/platform/UserInteraction.h",
    "core/platform/Localization.h",
    "core/settings/ExportChoices.h",
}
GLOBAL_ACCESSORS = re.compile(
    r"\b(standardUserDefaults|setStandardUserDefaults\w*|UserInteraction::(current|setCurrent\w*)"
    r"|Preferences::(stringFor|boolFor|integerFor)|ExportChoices::(getMain|setMain\w*)"
    r"|Localization::\w+|localizedString)\b")
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.DOTALL)

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def allowed(layer, target_folder):
    if target_folder == layer:
        return True
    for rule in ALLOWED[layer]:
        if rule == target_folder or (rule.endswith("/*") and target_folder.startswith(rule[:-1])):
            return True
    return False


def main():
    src = pathlib.Path(sys.argv[1])
    faults = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        layer = path.parent.relative_to(src).as_posix()
        if layer not in ALLOWED:
            faults.append(f"{path.relative_to(src)}: folder {layer} is not in the layer table")
            continue
        text = path.read_text(encoding="utf-8")
        relative = path.relative_to(src).as_posix()
        reads_no_globals = layer in NO_GLOBALS
        if reads_no_globals:
            for match in GLOBAL_ACCESSORS.finditer(COMMENT.sub("", text)):
                faults.append(f"{relative}: {layer} may not read a global ({match.group(0)})")
        for name in INCLUDE.findall(text):
            if "/" not in name or name.startswith("ui_"):
                continue  # the folder's own header, or a form generated beside it
            target_folder = name.rsplit("/", 1)[0]
            if target_folder not in ALLOWED:
                faults.append(f"{path.relative_to(src)}: includes \"{name}\" from no known layer")
            elif not allowed(layer, target_folder):
                faults.append(f"{path.relative_to(src)}: {layer} may not include \"{name}\"")
            elif name in PRIVATE and target_folder != layer:
                faults.append(f"{path.relative_to(src)}: \"{name}\" is private to {target_folder}")
            elif reads_no_globals and name in GLOBAL_HEADERS:
                faults.append(f"{relative}: {layer} may not include \"{name}\", which carries a global")
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print("layers: every include follows the table, and no exporter reads a global")
    return 0


if __name__ == "__main__":
    sys.exit(main())
