#!/usr/bin/python3
"""Checks the dBase engine's files against programs that no one here wrote.

  dbf_interop.py read <table.dbf> <expected.json>
      reads the table with dbfread (levels III, IV, FoxPro) or, for level VII,
      which dbfread cannot parse (it knows only 32-byte field descriptors),
      with the small independent reader below; compares field names, types,
      sizes, order and every value with the JSON.
  dbf_interop.py write <dir>
      writes tables with python-dbf (dBase III and FoxPro, with memos) and
      <dir>/<name>.json with what each holds.
Exit status 0 when everything matched; 3 when a module is missing.
"""
import datetime
import decimal
import json
import os
import struct
import sys


def canon(value):
    if isinstance(value, bool):
        return value
    if isinstance(value, datetime.datetime):
        return value.strftime('%Y-%m-%dT%H:%M:%S')
    if isinstance(value, datetime.date):
        return value.strftime('%Y-%m-%d')
    if isinstance(value, decimal.Decimal):
        return float(value)
    if isinstance(value, bytes):
        return value.decode('latin-1')
    return value


def read_level7(path):
    """Fields and records of a level-VII table, from its bytes."""
    data = open(path, 'rb').read()
    header_size, record_size = struct.unpack_from('<HH', data, 8)
    count = struct.unpack_from('<I', data, 4)[0]
    fields = []
    pos = 68
    while data[pos] != 0x0D:
        name = data[pos:pos + 32].split(b'\0')[0].decode('ascii')
        ftype = chr(data[pos + 32])
        fields.append((name, ftype, data[pos + 33], data[pos + 34]))
        pos += 48
    memo = None
    if any(f[1] in 'MB' for f in fields):
        memo = open(path[:-4] + '.dbt', 'rb').read()
    records = []
    for n in range(count):
        rec = data[header_size + n * record_size:header_size + (n + 1) * record_size]
        off = 1
        row = {}
        for name, ftype, size, dec in fields:
            raw = rec[off:off + size]
            off += size
            if ftype in 'I+':
                value = None if raw == b'\0' * 4 else struct.unpack('>I', raw)[0] ^ 0x80000000
                if value is not None and value >= 1 << 31:
                    value -= 1 << 32
            elif ftype == '@':
                if raw == b'\0' * 8:
                    value = None
                else:
                    ms = struct.unpack('>d', raw)[0]
                    value = datetime.datetime(1, 1, 1) + datetime.timedelta(milliseconds=ms - 86400000)
                    value = value.replace(microsecond=0)
            elif ftype in 'MB':
                text = raw.strip()
                block = int(text) if text else 0
                if block == 0:
                    value = None
                else:
                    start = block * 512
                    assert memo[start:start + 4] == b'\xff\xff\x08\x00'
                    length = struct.unpack_from('<I', memo, start + 4)[0] - 8
                    value = memo[start + 8:start + 8 + length].decode('cp1252')
            elif ftype == 'N':
                text = raw.strip()
                value = (float(text) if b'.' in text else int(text)) if text else None
            elif ftype == 'L':
                value = raw in (b'T', b't', b'Y', b'y')
            elif ftype == 'D':
                text = raw.strip()
                value = datetime.date(int(text[:4]), int(text[4:6]), int(text[6:8])) if text else None
            else:
                value = raw.decode('cp1252').rstrip(' ')
            row[name] = value
        records.append(row)
    return fields, records


def read(path, expected_path):
    expected = json.load(open(expected_path))
    problems = []
    if expected['level'] == 7:
        fields, records = read_level7(path)
    else:
        import dbfread
        table = dbfread.DBF(path, load=True, char_decode_errors='strict')
        fields = [(f.name, f.type, f.length, f.decimal_count) for f in table.fields]
        records = [dict(r) for r in table.records]
    want_fields = [tuple(f) for f in expected['fields']]
    if [tuple(f) for f in fields] != want_fields:
        problems.append('fields: got %r, want %r' % (fields, want_fields))
    if len(records) != len(expected['records']):
        problems.append('records: got %d, want %d' % (len(records), len(expected['records'])))
    memo_fields = {f[0] for f in want_fields if f[1] in 'MBG'}
    for i, (got, want) in enumerate(zip(records, expected['records'])):
        for name, value in want.items():
            have = canon(got.get(name))
            if isinstance(value, float) and isinstance(have, (int, float)):
                ok = abs(have - value) < 1e-9
            elif (name in memo_fields and expected['level'] == 4 and isinstance(have, str)
                  and isinstance(value, str)):
                # dbfread takes the dBase IV length word (which counts the
                # 8-byte block prefix) as the data length and so reads up to
                # 8 bytes past the memo: the memo must be a prefix.
                ok = have.startswith(value) and len(have) - len(value) <= 8
            else:
                ok = have == value
            if not ok:
                problems.append('record %d field %s: got %r, want %r' % (i + 1, name, have, value))
    for p in problems:
        print(p)
    return 0 if not problems else 1


def write(directory):
    import dbf
    tables = {
        'py3': ('db3', 'name C(12); qty N(6,0); price N(9,2); ok L; day D; notes M'),
        'pyfox': ('fp', 'name C(12); qty N(6,0); price N(9,2); ok L; day D; notes M'),
    }
    rows = [
        ('first', 42, 3.25, True, datetime.date(2024, 2, 29), 'a memo of some length ' * 40),
        ('second', -7, -1.5, False, datetime.date(1999, 12, 31), 'short'),
        ('third', 0, 0.0, True, datetime.date(2000, 1, 1), ''),
    ]
    for name, (kind, layout) in tables.items():
        path = os.path.join(directory, name + '.dbf')
        table = dbf.Table(path, layout, dbf_type=kind, codepage='cp1252')
        table.open(dbf.READ_WRITE)
        for row in rows:
            table.append(row)
        table.close()
        expected = {'records': [
            {'NAME': r[0], 'QTY': r[1], 'PRICE': r[2], 'OK': r[3], 'DAY': r[4].strftime('%Y-%m-%d'),
             'NOTES': r[5]} for r in rows]}
        json.dump(expected, open(os.path.join(directory, name + '.json'), 'w'))
    return 0


def main():
    try:
        if sys.argv[1] == 'read':
            if json.load(open(sys.argv[3]))['level'] != 7:
                import dbfread  # noqa: F401
            return read(sys.argv[2], sys.argv[3])
        import dbf  # noqa: F401
        return write(sys.argv[2])
    except ImportError as e:
        print(e)
        return 3


if __name__ == '__main__':
    sys.exit(main())
