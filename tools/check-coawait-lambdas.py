#!/usr/bin/env python3
"""Finds lambdas with by-value captures inside a co_await expression.

g++ 12 destroys such a closure twice when it is a temporary of the co_await's full expression (a
capturing lambda or a std::function made from one, passed straight to the awaited call): a captured
shared_ptr or string is then released twice. Name the lambda first and pass the name:

    auto done = [state] { return state->finished; };
    co_await Engine::WaitUntil(done);

Captures of `this` and by reference only (`[this]`, `[&]`, `[&x]`) are left alone: nothing of
theirs is destroyed.

  tools/check-coawait-lambdas.py [repository root]   exit 1 and a line per finding
"""
import os
import re
import sys

FOLDERS = ["engine", "voice", "foundation", "content", "appstate", "xr", "scenes", "ui", "hotspots", "core",
           "screens", "app", "tools", "tests", "bench", "fuzz"]
SOURCE_EXT = (".hpp", ".h", ".cpp", ".cc")
LAMBDA = re.compile(r"\[([^\[\]]*)\]\s*(?:\(|\{|mutable\b|->)")


def harmless(captures):
    parts = [p.strip() for p in captures.split(",") if p.strip()]
    return all(p == "this" or p.startswith("&") for p in parts)


def statement_after(text, start):
    """The text from `start` to the ';' that ends the statement (skipping nested brackets)."""
    depth = 0
    i = start
    while i < len(text):
        c = text[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth < 0:
                return text[start:i]
        elif c == ";" and depth == 0:
            return text[start:i]
        i += 1
    return text[start:]


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", lambda m: re.sub(r"[^\n]", " ", m.group(0)), text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def check_file(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = strip_comments(f.read())
    found = []
    for m in re.finditer(r"\bco_await\b", text):
        statement = statement_after(text, m.end())
        for lam in LAMBDA.finditer(statement):
            if not harmless(lam.group(1)):
                line = text.count("\n", 0, m.start()) + 1
                found.append((path, line, lam.group(0).strip()))
                break
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    findings = []
    for folder in FOLDERS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, folder)):
            dirnames[:] = [d for d in dirnames if not d.startswith("build") and d != ".git"]
            for name in sorted(filenames):
                if name.endswith(SOURCE_EXT):
                    findings += check_file(os.path.join(dirpath, name))
    for path, line, lam in findings:
        print(f"{os.path.relpath(path, root)}:{line}: a lambda with by-value captures inside co_await ({lam}); "
              "name it first (g++ 12 destroys the temporary closure twice)")
    if findings:
        return 1
    print("check-coawait-lambdas: no capturing lambda inside a co_await expression")
    return 0


if __name__ == "__main__":
    sys.exit(main())
