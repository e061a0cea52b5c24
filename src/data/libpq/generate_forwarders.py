#!/usr/bin/env python3
"""Writes the forwarders that load libpq on its first use (see data/LazyLibrary.h).

    generate_forwarders.py LIBPQ_FE_H OUTPUT.cpp SOURCE...

One forwarder for every libpq function the sources name (called, or taken as a deleter), with
the declaration of libpq-fe.h: so a function the server engine starts to call is forwarded
without anyone writing it down. A function returning nothing (PQclear, PQfinish, ...) does
nothing while libpq cannot be loaded, as nothing it would free can exist then; any other throws
the DbError that says the library is missing.
"""
import re
import sys


def declarations(header):
    text = re.sub(r"/\*.*?\*/", "", open(header, encoding="utf-8").read(), flags=re.S)
    found = {}
    for ret, name, params in re.findall(
            r"extern\s+([^;{}()]*?)\b(PQ\w+)\s*\(([^;{}]*?)\)\s*;", text, flags=re.S):
        found[name] = (" ".join(ret.split()), " ".join(params.split()))
    return found


def argument_names(params):
    if params in ("", "void"):
        return []
    names = []
    for p in params.split(","):
        if "..." in p:
            raise SystemExit("libpq function with a variable argument list: write its forwarder")
        m = re.search(r"(\w+)\s*(\[\s*\])?\s*$", p.strip())
        names.append(m.group(1))
    return names


def main():
    header, output, sources = sys.argv[1], sys.argv[2], sys.argv[3:]
    declared = declarations(header)
    called = set()
    for source in sources:
        with open(source, encoding="utf-8", errors="replace") as f:
            called.update(re.findall(r"\b(PQ[a-zA-Z]\w*)\b", f.read()))
    lines = [
        "// Made when the program is built by src/data/libpq/generate_forwarders.py: libpq's",
        "// functions the program calls, loading libpq on the first call (data/LazyLibrary.h).",
        "#include <libpq-fe.h>",
        "",
        '#include "data/LazyLibrary.h"',
        "",
        "namespace {",
        "",
        "pd::LazyLibrary& libpq() {",
        '    static pd::LazyLibrary library("libpq.so.5",',
        '                                   QStringLiteral("本机没有装 PostgreSQL 的客户端库(libpq5),"',
        '                                                  "无法连接数据库服务器。"));',
        "    return library;",
        "}",
        "",
        "}  // namespace",
        "",
        'extern "C" {',
    ]
    for name in sorted(called):
        if name not in declared:
            continue  # a type, a name of ours or a macro
        ret, params = declared[name]
        args = ", ".join(argument_names(params))
        lines.append("")
        lines.append(f"{ret} {name}({params}) {{")
        if ret == "void":
            lines.append(f'    static void* const f = libpq().find("{name}");')
            lines.append(f"    if (f) reinterpret_cast<decltype(&{name})>(f)({args});")
        else:
            lines.append(f'    static void* const f = libpq().require("{name}");')
            lines.append(f"    return reinterpret_cast<decltype(&{name})>(f)({args});")
        lines.append("}")
    lines.append("")
    lines.append('}  // extern "C"')
    text = "\n".join(lines) + "\n"
    try:
        if open(output, encoding="utf-8").read() == text:
            return  # unchanged: nothing to compile again
    except OSError:
        pass
    with open(output, "w", encoding="utf-8") as f:
        f.write(text)


main()
