#!/usr/bin/env python3
"""Reads chanfold-cli's JSON, JSON Lines and CSV reports with readers of their own
(python's json and csv modules, the schema through python3-jsonschema) over a
generated library with a file of every category, names a spreadsheet or a terminal
would mangle, a name that is not valid UTF-8, an unreadable file and an L/R pair,
and checks them against each other, against the schema and against the text report.

usage: check_reports.py CHANFOLD_CLI SCHEMA_JSON
"""

import atexit
import csv
import io
import json
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import wave

import jsonschema

CLI = None
SCHEMA = None

RATE = 44100
FRAMES = 22050


def tone(freq, amplitude=0.5, frames=FRAMES, rate=RATE):
    return [amplitude * math.sin(2 * math.pi * freq * n / rate) for n in range(frames)]


def noise(seed, amplitude=0.5, frames=FRAMES):
    state = seed
    out = []
    for _ in range(frames):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        out.append(amplitude * (state / 0x3FFFFFFF - 1.0))
    return out


def pcm16(value):
    return max(-32768, min(32767, int(round(value * 32767))))


def write_wav(path, channels, rate=RATE):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    frames = bytearray()
    for i in range(len(channels[0])):
        for ch in channels:
            frames += struct.pack('<h', pcm16(ch[i]))
    with wave.open(path if isinstance(path, str) else os.fsdecode(path), 'wb') as w:
        w.setnchannels(len(channels))
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


def write_float_wav(path, channels, rate=RATE):
    data = b''.join(struct.pack('<f', ch[i]) for i in range(len(channels[0])) for ch in channels)
    n = len(channels)
    fmt = struct.pack('<HHIIHH', 3, n, rate, rate * n * 4, n * 4, 32)
    body = b'WAVE' + b'fmt ' + struct.pack('<I', len(fmt)) + fmt + b'data' + struct.pack('<I', len(data)) + data
    with open(path, 'wb') as f:
        f.write(b'RIFF' + struct.pack('<I', len(body)) + body)


def extended80(value):
    exponent = int(math.floor(math.log2(value)))
    mantissa = int(value / 2 ** exponent * 2 ** 63)
    return struct.pack('>HQ', exponent + 16383, mantissa)


def write_aiff(path, samples, rate=RATE):
    data = b''.join(struct.pack('>h', pcm16(v)) for v in samples)
    comm = struct.pack('>hIh', 1, len(samples), 16) + extended80(rate)
    ssnd = struct.pack('>II', 0, 0) + data
    chunks = b'COMM' + struct.pack('>I', len(comm)) + comm + b'SSND' + struct.pack('>I', len(ssnd)) + ssnd
    with open(path, 'wb') as f:
        f.write(b'FORM' + struct.pack('>I', 4 + len(chunks)) + b'AIFF' + chunks)


# Names a spreadsheet or a terminal would take apart: the CSV must keep them whole.
# A path that begins like a formula must not be taken for one.
AWKWARD_NAMES = ['Names/a,b.wav', 'Names/say "hi".wav', 'Names/line\nbreak.wav', 'Names/caf\u00e9.wav',
                 '=cmd.wav', '-minus.wav', '@at.wav']
NOT_UTF8 = b'Names/bad\xff.wav'


def make_library(root):
    def p(relative):
        path = os.path.join(root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        return path

    t = tone(440)
    write_wav(p('Mono/tone.wav'), [t])
    write_wav(p('Stereo/real.wav'), [t, noise(7)])
    write_wav(p('Stereo/dual.wav'), [t, t])
    write_wav(p('Stereo/panned.wav'), [t, [v * 0.5 for v in t]])
    write_wav(p('Stereo/onesided.wav'), [[0.0] * FRAMES, t])
    write_wav(p('Multi/quad.wav'), [t, t, t, t])
    write_wav(p('Pairs/Kick L.wav'), [tone(60)])
    write_wav(p('Pairs/Kick R.wav'), [tone(62)])
    write_wav(p('Levels/silent.wav'), [[0.0] * FRAMES])
    write_wav(p('Levels/clipped.wav'), [[1.0 if v >= 0 else -1.0 for v in t]])
    write_wav(p('Copies/take 1.wav'), [tone(880)])
    shutil.copyfile(p('Copies/take 1.wav'), p('Copies/take 2.wav'))
    with open(p('Broken/corrupt.wav'), 'wb') as f:
        f.write(b'not audio at all')
    # A copy cut short: its header still declares every frame.
    write_wav(p('Broken/short.wav'), [tone(770)])
    os.truncate(p('Broken/short.wav'), 44 + FRAMES)
    write_float_wav(p('Formats/float.wav'), [tone(330), tone(331)])
    write_aiff(p('Formats/tone.aif'), tone(550))
    write_wav(p('Formats/rate48k.wav'), [tone(440, rate=48000, frames=24000)], rate=48000)

    for i, name in enumerate(AWKWARD_NAMES):
        write_wav(p(name), [tone(1000 + 50 * i)])

    bad = os.path.join(os.fsencode(root), NOT_UTF8)
    with open(bad, 'wb') as f:
        with open(p('Mono/tone.wav'), 'rb') as source:
            f.write(source.read())


# The command keeps its measurement cache in a folder of the test's own, never the user's.
CACHE_HOME = tempfile.mkdtemp(prefix='chanfold-reports-cache-')
atexit.register(shutil.rmtree, CACHE_HOME, True)


def run(*args):
    result = subprocess.run([CLI, *args], capture_output=True, env={**os.environ, 'XDG_CACHE_HOME': CACHE_HOME})
    return result.returncode, result.stdout, result.stderr


def size_mb(size):
    text = '%.1f' % (size / 1048576.0)
    return (text[:-2] if text.endswith('.0') else text) + 'MB'


def shown(name):
    """A name as the text report shows it: control characters escaped."""
    out = []
    for c in name:
        code = ord(c)
        if c == '\n':
            out.append('\\n')
        elif c == '\t':
            out.append('\\t')
        elif c == '\r':
            out.append('\\r')
        elif code < 0x20 or code == 0x7F:
            out.append('\\x%02X' % code)
        elif 0x80 <= code < 0xA0 or code in (0x2028, 0x2029):
            out.append('\\u%04X' % code)
        else:
            out.append(c)
    return ''.join(out)


FULL = ['--pan-bias', '12', '--join-pairs', '--strip-silent-side', '--sample-rate', '48000', '--bit-depth', '24']


class Reports(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.mkdtemp(prefix='chanfold-reports-')
        cls.library = os.path.join(cls.temp, 'Library')
        make_library(cls.library)
        cls.validator = jsonschema.Draft202012Validator(SCHEMA)
        cls.outputs = {}

        for name, options in (('full', FULL), ('defaults', []),
                              ('nothing looked for', ['--no-detect-dup-empty', '--no-detect-clipped'])):
            runs = {}
            for form in ('text', 'json', 'jsonl', 'csv'):
                runs[form] = run('preflight', '--format', form, *options, cls.library)
            cls.outputs[name] = runs

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.temp, ignore_errors=True)

    def document(self, name='full'):
        return json.loads(self.outputs[name]['json'][1].decode('utf-8'))

    def lines(self, name='full'):
        return [json.loads(line) for line in self.outputs[name]['jsonl'][1].decode('utf-8').splitlines()]

    def assertValid(self, value):
        errors = sorted(self.validator.iter_errors(value), key=lambda e: list(e.path))
        self.assertEqual([], ['%s: %s' % (list(e.path), e.message) for e in errors])

    # -------------------------------------------------------------------------
    def test_every_output_is_valid_against_the_schema(self):
        for name, runs in self.outputs.items():
            with self.subTest(settings=name):
                self.assertValid(self.document(name))
                for line in self.lines(name):
                    self.assertValid(line)

    def test_the_schema_refuses_what_the_reports_never_write(self):
        doc = self.document()
        broken = [
            dict(doc, files=[dict(doc['files'][0], peakDbfs='-6.0 dB')]),       # a formatted number
            dict(doc, files=[dict(doc['files'][0], measured=True)]),            # a field it does not know
            dict(doc, summary=dict(doc['summary'], stopped='no')),
            {k: v for k, v in doc.items() if k != 'settings'},
            dict(doc, settings=dict(doc['settings'], sampleRateId=9)),
        ]
        for value in broken:
            self.assertFalse(self.validator.is_valid(value))

    def test_the_library_has_a_file_of_every_kind(self):
        files = self.document()['files']
        self.assertEqual({f['category'] for f in files},
                         {'unreadable', 'multiChannel', 'pairMember', 'mono', 'oneSidedStereo', 'dualMono',
                          'pannedMono', 'stereo'})
        self.assertTrue(any(f.get('empty') for f in files))
        self.assertTrue(any(f.get('clipped') for f in files))
        self.assertTrue(any(f.get('duplicate') for f in files))
        short = [f for f in files if 'declaredFrames' in f]
        self.assertEqual([(f['path'], f['frames'], f['declaredFrames']) for f in short],
                         [('Broken/short.wav', FRAMES // 2, FRAMES)])
        self.assertEqual([p['pathBytes'] for p in self.document()['notRead']], [NOT_UTF8.hex()])

    def test_every_form_exits_as_the_text_report_does(self):
        for name, runs in self.outputs.items():
            for form, (status, out, err) in runs.items():
                with self.subTest(settings=name, form=form):
                    self.assertEqual(status, runs['text'][0])
                    self.assertEqual(status, 1)    # the name that is not UTF-8 could not be read
                    self.assertIn(b'1 folder or file could not be read', err)

    def test_json_lines_hold_the_document_line_by_line_in_list_order(self):
        for name in self.outputs:
            with self.subTest(settings=name):
                doc = self.document(name)
                lines = self.lines(name)
                self.assertEqual([line['type'] for line in lines],
                                 ['header'] + ['file'] * len(doc['files']) + ['notRead'] * len(doc['notRead'])
                                 + ['summary'])

                def without_type(line):
                    return {k: v for k, v in line.items() if k != 'type'}

                self.assertEqual(without_type(lines[0]), {k: doc[k] for k in
                                                          ('tool', 'version', 'schemaVersion', 'target', 'settings')})
                self.assertEqual([without_type(l) for l in lines if l['type'] == 'file'], doc['files'])
                self.assertEqual([without_type(l) for l in lines if l['type'] == 'notRead'], doc['notRead'])
                self.assertEqual(without_type(lines[-1]), doc['summary'])
                self.assertEqual([f['number'] for f in doc['files']], list(range(1, len(doc['files']) + 1)))

    def test_the_header_carries_the_settings_under_their_file_keys(self):
        doc = self.document()
        self.assertEqual(doc['tool'], 'Chanfold')
        self.assertEqual(doc['schemaVersion'], 1)
        self.assertEqual(doc['target'], self.library)
        settings = doc['settings']
        self.assertEqual(len(settings), 17)
        self.assertEqual((settings['sampleRateId'], settings['bitDepthId']), (3, 3))     # 48k, 24-bit
        self.assertEqual(settings['pannedMonoMaxDiffDb'], 12)
        self.assertTrue(settings['joinLRMonoPairs'] and settings['stripSilentStereoSide'])
        self.assertEqual(self.document('defaults')['settings']['sampleRateId'], 1)
        self.assertFalse(self.document('nothing looked for')['settings']['skipEmptyAndDup'])

    def test_measurements_are_numbers_and_what_was_not_measured_is_left_out(self):
        files = {f['path']: f for f in self.document()['files']}

        silent = files['Levels/silent.wav']
        self.assertIsNone(silent['peakDbfs'])          # digital silence has no level in dB
        self.assertTrue(silent['empty'])
        self.assertEqual(silent['plannedAction'], 'skipEmpty')

        mono = files['Mono/tone.wav']
        loudest = max(abs(pcm16(v)) for v in tone(440))
        self.assertAlmostEqual(mono['peakDbfs'], 20 * math.log10(loudest / 32768), places=9)
        self.assertEqual((mono['channels'], mono['sampleRate'], mono['bitsPerSample'], mono['frames']),
                         (1, 44100, 16, FRAMES))
        self.assertAlmostEqual(mono['durationSeconds'], 0.5)
        self.assertEqual(mono['format'], 'wav')
        self.assertFalse(mono['floatingPoint'])
        self.assertNotIn('stereoField', mono)
        self.assertTrue(mono['sampleRateChange'])
        self.assertFalse(files['Formats/rate48k.wav']['sampleRateChange'])

        panned = files['Stereo/panned.wav']['stereoField']
        self.assertTrue(panned['pannedMono'])
        self.assertEqual((panned['panSide'], panned['panPercent']), ('L', 25))
        self.assertAlmostEqual(panned['panDiffDb'], 6.02, places=2)
        self.assertAlmostEqual(panned['medianCorrelation'], 1.0, places=6)

        onesided = files['Stereo/onesided.wav']['silentSide']
        self.assertEqual((onesided['found'], onesided['keptSide']), (True, 'right'))
        self.assertIsNone(onesided['leftPeakDbfs'])
        self.assertAlmostEqual(onesided['rightPeakDbfs'], mono['peakDbfs'], places=3)

        self.assertEqual(files['Formats/float.wav']['format'], 'wav')
        self.assertTrue(files['Formats/float.wav']['floatingPoint'])
        self.assertEqual(files['Formats/float.wav']['bitsPerSample'], 32)
        self.assertEqual(files['Formats/tone.aif']['format'], 'aiff')

        quad = files['Multi/quad.wav']
        self.assertEqual(quad['channels'], 4)
        for absent in ('peakDbfs', 'empty', 'clipped', 'duplicate', 'large', 'stereoField'):
            self.assertNotIn(absent, quad)

        left, right = files['Pairs/Kick L.wav'], files['Pairs/Kick R.wav']
        self.assertNotIn('peakDbfs', left)             # pair members are not measured
        self.assertEqual((left['pair']['role'], left['pair']['partner']), ('left', right['number']))
        self.assertEqual((right['pair']['role'], right['pair']['partner']), ('right', left['number']))
        self.assertEqual(left['outputName'], 'Stereo Files/Pairs/Kick_ST.wav')
        self.assertEqual(right['plannedAction'], 'joinedWithPair')

        copy = files['Copies/take 2.wav']
        self.assertTrue(copy['duplicate'])
        self.assertEqual(copy['duplicateOf'], files['Copies/take 1.wav']['number'])
        self.assertFalse(files['Copies/take 1.wav']['duplicate'])
        self.assertNotIn('duplicateOf', files['Copies/take 1.wav'])

        corrupt = files['Broken/corrupt.wav']
        self.assertEqual((corrupt['readable'], corrupt['unreadableReason']), (False, 'corrupt'))
        self.assertNotIn('channels', corrupt)
        self.assertEqual(corrupt['plannedAction'], 'none')

        # Detection off: neither flags nor a peak, never a false or a 0 in their place.
        quiet = {f['path']: f for f in self.document('nothing looked for')['files']}['Levels/silent.wav']
        for absent in ('peakDbfs', 'empty', 'clipped', 'duplicate'):
            self.assertNotIn(absent, quiet)
        summary = self.document('nothing looked for')['summary']
        for absent in ('empty', 'clipped', 'duplicateGroups', 'duplicateFiles'):
            self.assertNotIn(absent, summary)

    def test_names_keep_every_character_and_bytes_that_are_not_utf8_come_back(self):
        doc = self.document()
        paths = {f['path'] for f in doc['files']}
        for name in AWKWARD_NAMES:
            self.assertIn(name, paths)

        bad = doc['notRead'][0]
        self.assertEqual(bytes.fromhex(bad['pathBytes']), NOT_UTF8)
        self.assertEqual(bad['path'], 'Names/bad\\xFF.wav')
        self.assertFalse(bad['isFolder'])

    def test_csv_has_a_row_per_file_and_the_values_of_the_json(self):
        doc = self.document()
        status, out, err = self.outputs['full']['csv']
        text = out.decode('utf-8')
        self.assertNotIn('\ufeff', text)
        rows = list(csv.reader(io.StringIO(text, newline='')))
        header, body = rows[0], rows[1:]
        self.assertTrue(all(len(row) == len(header) for row in body))
        self.assertEqual(len(body), len(doc['files']) + len(doc['notRead']))

        records = [dict(zip(header, row)) for row in body]
        nested = {'silentSideFound': ('silentSide', 'found'), 'keptSide': ('silentSide', 'keptSide'),
                  'pairRole': ('pair', 'role'), 'pairPartner': ('pair', 'partner'),
                  'pairJoinedName': ('pair', 'joinedName')}
        for key in ('leftPeakDbfs', 'rightPeakDbfs', 'leftRmsDbfs', 'rightRmsDbfs'):
            nested[key] = ('silentSide', key)
        for key in ('medianCorrelation', 'medianSideMidDb', 'panDiffDb', 'panSide', 'panPercent', 'activeChunks',
                    'silentChunks', 'totalChunks', 'dualMono', 'pannedMono'):
            nested[key] = ('stereoField', key)

        def expected(record, column):
            if column in nested:
                holder, key = nested[column]
                value = record.get(holder, {}).get(key)
            else:
                value = record.get(column)
            return value

        for record, row in zip(doc['files'], records):
            self.assertEqual(row['entry'], 'file')
            for column in header:
                if column in ('entry', 'pathBytes'):
                    continue
                value = expected(record, column)
                cell = row[column]
                with self.subTest(file=record['path'], column=column):
                    if value is None:
                        self.assertEqual(cell, '')
                    elif isinstance(value, bool):
                        self.assertEqual(cell, 'true' if value else 'false')
                    elif isinstance(value, (int, float)):
                        self.assertEqual(float(cell), value)
                    elif value[:1] in ('=', '+', '-', '@'):
                        self.assertEqual(cell, "'" + value)    # not taken for a formula
                        self.assertEqual(bytes.fromhex(row['pathBytes']).decode('utf-8'), value)
                    else:
                        self.assertEqual(cell, value)

        bad = records[-1]
        self.assertEqual((bad['entry'], bad['readable'], bad['number']), ('notReadFile', 'false', ''))
        self.assertEqual(bytes.fromhex(bad['pathBytes']), NOT_UTF8)

        # What a spreadsheet needs: RFC 4180 records ending in CR LF, names with
        # commas, quotes and line feeds quoted.
        self.assertTrue(text.endswith('\r\n'))
        self.assertIn('"Names/say ""hi"".wav"', text)
        self.assertIn('"Names/line\nbreak.wav"', text)
        self.assertIn('"Names/a,b.wav"', text)

    def test_the_json_agrees_with_the_text_report_for_every_file(self):
        for name in self.outputs:
            with self.subTest(settings=name):
                self.check_against_text(self.document(name), self.outputs[name]['text'][1].decode('utf-8'))

    def check_against_text(self, doc, text):
        lines = text.split('\n')
        files = doc['files']
        summary = doc['summary']

        self.assertIn('Found %d audio files in Library:' % summary['filesFound'], lines)
        first = lines.index('Found %d audio files in Library:' % summary['filesFound']) + 2

        for i, f in enumerate(files):
            if f['readable']:
                kind = {1: 'mono', 2: 'stereo'}.get(f['channels'], 'multi')
            else:
                kind = f['unreadableReason'] if f['unreadableReason'] == 'corrupt' else \
                    'unreadable: ' + f['unreadableReason']
            line = '%03d %s (%s, size %s' % (f['number'], shown(f['path']), kind, size_mb(f['sizeBytes']))
            if 'declaredFrames' in f:
                self.assertTrue(lines[first + i].startswith(line + ', short: holds '), lines[first + i])
                self.assertTrue(lines[first + i].endswith(' its header declares)'), lines[first + i])
            else:
                self.assertEqual(lines[first + i], line + ')')

        def plain(f):
            return '%03d %s' % (f['number'], shown(f['path']))

        def section(title):
            for j, line in enumerate(lines):
                if line.endswith(title):
                    end = lines.index('', j)
                    return lines[j + 1:end]
            return []

        self.assertEqual(section('files will be converted from stereo to mono (dual-mono detected):'),
                         [plain(f) for f in files if f['category'] == 'dualMono'])
        self.assertEqual(section('files will be converted from stereo to mono (panned mono detected):'),
                         [plain(f) + ' -> _MONO_pan%s%d' % (f['stereoField']['panSide'], f['stereoField']['panPercent'])
                          for f in files if f['category'] == 'pannedMono'])
        self.assertEqual(section('files will be converted from stereo to mono (silent side stripped):'),
                         [plain(f) + ' -> mono from ' + f['silentSide']['keptSide'].upper()
                          for f in files if f['category'] == 'oneSidedStereo'])
        self.assertEqual(section('files will be skipped because they are multi-channel files:'),
                         [plain(f) for f in files if f['category'] == 'multiChannel'])

        by_number = {f['number']: f for f in files}
        pairs = [plain(f) + ' + %s -> %s' % (shown(by_number[f['pair']['partner']]['path']), f['pair']['joinedName'])
                 for f in files if f.get('pair', {}).get('role') == 'left']
        self.assertEqual(section('mono L/R pairs will be joined into stereo:'), pairs)
        self.assertEqual(len(pairs), summary['pairs'])

        findings = lines[-3]
        counts = {kind: int(n) for n, kind in re.findall(r'(\d+) (duplicate|empty|clipped) files?', findings)}
        if 'empty' in summary:
            self.assertEqual(counts.get('duplicate', 0), summary['duplicateFiles'])
            self.assertEqual(counts.get('empty', 0), summary['empty'])
            self.assertEqual(summary['empty'], sum(1 for f in files if f.get('empty')))
            self.assertEqual(summary['duplicateFiles'], sum(1 for f in files if f.get('duplicate')))
        if 'clipped' in summary:
            self.assertEqual(counts.get('clipped', 0), summary['clipped'])
            self.assertEqual(summary['clipped'], sum(1 for f in files if f.get('clipped')))

    def test_a_report_file_is_written_whole_and_replaces_what_was_there(self):
        target = os.path.join(self.temp, 'report.jsonl')
        with open(target, 'w') as f:
            f.write('old')
        status, out, err = run('preflight', '--format', 'jsonl', '--output', target, *FULL, self.library)
        self.assertEqual(status, 1)
        self.assertEqual(out, b'')
        with open(target, 'rb') as f:
            self.assertEqual(f.read(), self.outputs['full']['jsonl'][1])
        self.assertEqual([n for n in os.listdir(self.temp) if n.startswith('.')], [])  # no temporary file left

        status, out, err = run('preflight', '--format', 'csv', '--output',
                               os.path.join(self.temp, 'missing', 'report.csv'), self.library)
        self.assertEqual(status, 1)
        self.assertIn(b'Could not write the report to', err)

    def test_process_json_lines_tell_what_became_of_every_file_as_the_preflight_planned(self):
        planned = self.document()['files']
        work = os.path.join(self.temp, 'Process')
        shutil.copytree(self.library, work)
        status, out, err = run('process', '--format', 'jsonl', *FULL, work)
        text_copy = os.path.join(self.temp, 'ProcessText')
        shutil.copytree(self.library, text_copy)
        text_status, text_out, text_err = run('process', *FULL, text_copy)

        self.assertEqual(status, text_status)
        self.assertEqual(status, 1)
        self.assertIn(b'output files completed successfully', err)
        self.assertNotIn(b'Preflight summary', out)       # the human text is not printed
        self.assertNotIn(b'Preflight summary', err)

        lines = [json.loads(line) for line in out.decode('utf-8').splitlines()]
        for line in lines:
            self.assertValid(line)

        self.assertEqual(lines[0]['type'], 'header')
        self.assertEqual(lines[0]['target'], work)
        self.assertEqual([l['pathBytes'] for l in lines if l['type'] == 'notRead'], [NOT_UTF8.hex()])
        processed = [l for l in lines if l['type'] == 'processed']
        outcome = lines[-1]
        self.assertEqual(outcome['type'], 'outcome')

        self.assertEqual([p['number'] for p in processed], [f['number'] for f in planned])
        folder = os.path.relpath(outcome['outputFolder'], work)

        for plan, done in zip(planned, processed):
            with self.subTest(file=plan['path']):
                self.assertEqual(done['path'], plan['path'])
                self.assertEqual(done['action'], plan['plannedAction'])
                if plan['plannedAction'] == 'joinedWithPair':
                    self.assertEqual((done['status'], done['outputs']), ('withPair', []))
                elif plan['outputName'] is None:
                    self.assertEqual(done['outputs'], [])
                else:
                    self.assertEqual(done['status'], 'done')
                    self.assertEqual(done['outputs'], [folder + '/' + plan['outputName']])
                    self.assertTrue(os.path.isfile(os.path.join(work, done['outputs'][0])))

        failed = [p for p in processed if p['status'] == 'failed']
        self.assertEqual([p['path'] for p in failed], ['Broken/corrupt.wav'])
        self.assertTrue(failed[0]['reason'])
        self.assertEqual(outcome['failedFiles'], 2)     # the corrupt file and the name that is not UTF-8
        self.assertEqual(outcome['outputsWritten'], sum(1 for p in processed if p['status'] == 'done'))
        self.assertEqual(outcome['counters']['duplicatesSkipped'], 1)
        self.assertTrue(os.path.isfile(outcome['logFile']))
        self.assertTrue(outcome['logComplete'])


if __name__ == '__main__':
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    CLI = sys.argv[1]
    with open(sys.argv[2]) as f:
        SCHEMA = json.load(f)
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
