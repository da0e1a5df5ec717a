#!/usr/bin/env python3
"""Reads the version resource and the manifest back from a Windows program.

Usage: check_resources.py PROGRAM.exe VERSION LICENSE

Fails unless the program has a version resource whose fixed and string
versions are VERSION, whose product and original file name are the
program's, and whose copyright is LICENSE's copyright line; and a manifest
(resource 24/1) that parses as XML, asks for asInvoker and names Windows 7,
8, 8.1 and 10/11 as supported. Reads the PE file itself: the resource
directory, three levels of type, name and language.
"""
import struct
import sys
import xml.etree.ElementTree as ET

RT_VERSION, RT_MANIFEST = 16, 24
SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}


def fail(message):
    sys.exit(f"FAILED: {message}")


def resources(image):
    """{(type, name): data} of the first language of each resource."""
    if image[:2] != b"MZ":
        fail("not a PE file (no MZ)")
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    if image[pe:pe + 4] != b"PE\0\0":
        fail("not a PE file (no PE signature)")
    sections, optional_size = struct.unpack_from("<H12xH", image, pe + 6)
    optional = pe + 24
    if struct.unpack_from("<H", image, optional)[0] != 0x20B:
        fail("not a PE32+ (64-bit) program")
    # Data directory 2 is the resource table; PE32+ directories start at 112.
    rsrc_rva, rsrc_size = struct.unpack_from("<II", image, optional + 112 + 2 * 8)
    if rsrc_size == 0:
        fail("the program has no resources")
    table = optional + optional_size

    def offset(rva):
        for i in range(sections):
            size, address, raw_size, raw = struct.unpack_from("<IIII", image, table + 40 * i + 8)
            if address <= rva < address + max(size, raw_size):
                return raw + rva - address
        fail(f"RVA {rva:#x} is in no section")

    base = offset(rsrc_rva)

    def entries(directory):
        named, numbered = struct.unpack_from("<HH", image, base + directory + 12)
        for i in range(named + numbered):
            ident, target = struct.unpack_from("<II", image, base + directory + 16 + 8 * i)
            yield ident, target

    found = {}
    for type_id, type_dir in entries(0):
        for name_id, name_dir in entries(type_dir & 0x7FFFFFFF):
            for _, leaf in entries(name_dir & 0x7FFFFFFF):
                data_rva, size = struct.unpack_from("<II", image, base + leaf)
                start = offset(data_rva)
                found.setdefault((type_id, name_id), image[start:start + size])
    return found


def version_blocks(data, at=0):
    """(key, value bytes, children) of the VS_VERSIONINFO tree at `at`."""
    length, value_length, is_text = struct.unpack_from("<HHH", data, at)
    end = at + length
    key_end = at + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[at + 6:key_end].decode("utf-16-le")
    position = (key_end + 2 + 3) & ~3
    value_bytes = value_length * 2 if is_text else value_length
    value = data[position:position + value_bytes]
    position = (position + value_bytes + 3) & ~3
    children = []
    while position < end:
        child = version_blocks(data, position)
        children.append(child)
        position = (position + child[3] + 3) & ~3
    return key, value, children, length


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    program, version, licence = sys.argv[1:]
    with open(program, "rb") as f:
        found = resources(f.read())
    with open(licence, encoding="utf-8") as f:
        copyright_line = next(line.strip() for line in f if line.startswith("Copyright "))

    if (RT_VERSION, 1) not in found:
        fail(f"no version resource; resources: {sorted(found)}")
    key, fixed, children, _ = version_blocks(found[(RT_VERSION, 1)])
    if key != "VS_VERSION_INFO" or struct.unpack_from("<I", fixed)[0] != 0xFEEF04BD:
        fail("the version resource does not start with VS_VERSION_INFO and its fixed part")
    file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIII", fixed, 8)
    numbers = [int(n) for n in version.split(".")] + [0]
    expected_ms, expected_ls = numbers[0] << 16 | numbers[1], numbers[2] << 16 | numbers[3]
    if (file_ms, file_ls, product_ms, product_ls) != (expected_ms, expected_ls) * 2:
        fail(f"fixed file/product version {file_ms:#x}.{file_ls:#x}/{product_ms:#x}.{product_ls:#x}, "
             f"expected {version}")
    strings = {}
    for child in children:
        if child[0] == "StringFileInfo":
            for table in child[2]:
                for name, value, _, _ in table[2]:
                    strings[name] = value.decode("utf-16-le").rstrip("\0")
    expected = {
        "ProductName": "tonmira_scope",
        "FileVersion": version,
        "ProductVersion": version,
        "OriginalFilename": "tonmira_scope.exe",
        "LegalCopyright": copyright_line,
    }
    for name, value in expected.items():
        if strings.get(name) != value:
            fail(f"version string {name} is {strings.get(name)!r}, expected {value!r}")
    if not strings.get("FileDescription", "").startswith("tonmira_scope "):
        fail(f"FileDescription {strings.get('FileDescription')!r} does not name the program")

    if (RT_MANIFEST, 1) not in found:
        fail(f"no manifest (24/1); resources: {sorted(found)}")
    try:
        manifest = ET.fromstring(found[(RT_MANIFEST, 1)])
    except ET.ParseError as error:
        fail(f"the manifest does not parse: {error}")
    levels = [e.get("level") for e in manifest.iter("{urn:schemas-microsoft-com:asm.v3}requestedExecutionLevel")]
    if levels != ["asInvoker"]:
        fail(f"requested execution levels {levels}, expected ['asInvoker']")
    named = {e.get("Id") for e in manifest.iter("{urn:schemas-microsoft-com:compatibility.v1}supportedOS")}
    missing = [name for guid, name in SUPPORTED_OS.items() if guid not in named]
    if missing:
        fail(f"the manifest does not name {', '.join(missing)} as supported")
    print(f"{program}: version {version}, {strings['ProductName']}, {strings['LegalCopyright']!r}; "
          f"manifest asInvoker, Windows 7 to 11")


if __name__ == "__main__":
    main()
