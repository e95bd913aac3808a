#!/usr/bin/env python3
"""The performance run: every ratio of the import, save and export roads on
generated projects of 1k, 16k and 64k track items, measured side by side.

    bench/perf/run_perf.py [--build build-rel] [--sizes 1000,16000,64000] [--rounds 5]

Build first in Release, in a folder of its own:

    cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release && cmake --build build-rel

For each size the run generates a project (make_project.py), then runs the
steps in rounds, every step once a round in the same order, so that whatever
load the machine has falls alike on both sides of a ratio; each ratio is taken
within a round, and the table gives the median over the rounds:

- the project library's bare load, as a process (perf_probe load) and in
  process;
- the import alone, in process through the reference host (perf_probe import);
- `kvhost import FILE --no-ui --save OUT.json`: time and peak memory;
- `kvhost show OUT.json`, the read-back of what the import saved, against the
  import that saved it;
- the reading of OUT.json in process and the export after it, with the host
  calls of the export per layer (perf_probe export);
- `kvhost export OUT.json X.tdproj`: time and peak memory per layer;
- the bare load against a pugixml parse and walk of the same file with the
  library's parse options, from the project library's benchmark (be_bench
  BM_LoadOverPugixmlOfFile).
"""
import argparse
import json
import os
import subprocess
import sys
import datetime
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def run(argv, quiet=True):
    """Runs a program; answers (seconds, peak resident MiB, standard output)."""
    t0 = time.perf_counter()
    p = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL if quiet else None)
    out = p.stdout.read()
    _, status, usage = os.wait4(p.pid, 0)
    seconds = time.perf_counter() - t0
    p.returncode = os.waitstatus_to_exitcode(status)
    if p.returncode != 0:
        raise SystemExit(f"run_perf: {' '.join(argv)} answered {p.returncode}")
    return seconds, usage.ru_maxrss / 1024.0, out.decode()


def fields(line):
    return {k: float(v) for k, v in (p.split('=') for p in line.split())}


def median(values):
    values = sorted(values)
    n = len(values)
    return values[n // 2] if n % 2 else (values[n // 2 - 1] + values[n // 2]) / 2


def measure(bin_dir, items, rounds, work):
    tdproj = os.path.join(work, f'generated-{items}.tdproj')
    saved = os.path.join(work, f'generated-{items}.json')
    exported = os.path.join(work, f'exported-{items}.tdproj')
    subprocess.run([sys.executable, os.path.join(HERE, 'make_project.py'), str(items), tdproj], check=True)
    kvhost = os.path.join(bin_dir, 'kvhost')
    probe = os.path.join(bin_dir, 'perf_probe')
    taken = {}  # each measure, one value a round

    def keep(key, value):
        taken.setdefault(key, []).append(value)

    for _ in range(rounds):
        s = {}
        s['load_process'], _, out = run([probe, 'load', tdproj])
        s['load'] = fields(out)['seconds']
        probe_import = fields(run([probe, 'import', tdproj])[2])
        s['import'] = probe_import['seconds']
        layers = int(probe_import['layers'])
        s['import_save'], s['import_save_mib'], _ = run([kvhost, 'import', tdproj, '--no-ui', '--save', saved])
        s['show'], s['show_mib'], _ = run([kvhost, 'show', saved])
        probe_export = fields(run([probe, 'export', saved])[2])
        s['read'] = probe_export['read_seconds']
        s['export_in_process'] = probe_export['seconds']
        s['calls_per_layer'] = probe_export['calls'] / probe_export['layers']
        s['export'], s['export_mib'], _ = run([kvhost, 'export', saved, exported])
        for key, value in s.items():
            keep(key, value)
        keep('import_save_vs_load', s['import_save'] / s['load_process'])
        keep('import_vs_load', s['import'] / s['load'])
        keep('show_vs_import_save', s['show'] / s['import_save'])
        keep('read_vs_import', s['read'] / s['import'])
        keep('read_share_of_export', s['read'] / (s['read'] + s['export_in_process']))
        keep('export_us_per_layer', s['export'] / layers * 1e6)
    m = {key: median(values) for key, values in taken.items()}
    file_mib = os.path.getsize(tdproj) / 2**20
    m.update({
        'items': items,
        'layers': layers,
        'file_mib': file_mib,
        'json_mib': os.path.getsize(saved) / 2**20,
        'memory_vs_file': m['import_save_mib'] / file_mib,
        'load_vs_pugixml': pugixml_ratio(bin_dir, tdproj),
    })
    return m


def pugixml_ratio(bin_dir, tdproj):
    """The bare load over a pugixml parse and walk of the same file, from the
    project library's benchmark (be_bench BM_LoadOverPugixmlOfFile: the median
    of the ratios of its runs, each run loading and walking in turn), or None
    when the build has no such benchmark."""
    bench = os.path.join(bin_dir, 'be_bench')
    if not os.path.exists(bench):
        return None
    names = subprocess.run([bench, '--benchmark_list_tests'], capture_output=True, text=True).stdout.split()
    if 'BM_LoadOverPugixmlOfFile' not in names:
        return None
    out = subprocess.run([bench, '--benchmark_filter=BM_LoadOverPugixmlOfFile$', '--benchmark_format=json',
                          '--benchmark_min_time=0.5'],
                         capture_output=True, text=True, env=dict(os.environ, BE_BENCH_PROJECT=tdproj)).stdout
    runs = [b for b in json.loads(out)['benchmarks'] if 'ratio' in b]
    return runs[0]['ratio'] if runs else None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--build', default='build-rel', help='the Release build folder (default build-rel)')
    parser.add_argument('--sizes', default='1000,16000,64000', help='track items per project')
    parser.add_argument('--rounds', type=int, default=5,
                        help='rounds of every step; each ratio is the median of its rounds (default 5)')
    args = parser.parse_args()
    bin_dir = os.path.join(args.build, 'bin')
    for program in ('kvhost', 'perf_probe'):
        if not os.path.exists(os.path.join(bin_dir, program)):
            raise SystemExit(f'run_perf: no {program} in {bin_dir}; build {args.build} first')
    with tempfile.TemporaryDirectory(prefix='tandrel-perf-') as work:
        rows = [measure(bin_dir, int(s), args.rounds, work) for s in args.sizes.split(',')]
    goals = [
        ('kvhost import --save vs the bare load (both as processes)', 'import_save_vs_load', '{:.2f}x', 'at most 2.5x'),
        ('the import alone vs the bare load (in process)', 'import_vs_load', '{:.2f}x', 'at most 1.5x'),
        ('the bare load vs a pugixml parse and walk (be_bench)', 'load_vs_pugixml', '{:.2f}x', 'at most 1.5x'),
        ('peak memory of kvhost import --save vs the file', 'memory_vs_file', '{:.1f}x', 'at most 10x'),
        ('kvhost show vs the kvhost import --save that saved it (both as processes)', 'show_vs_import_save',
         '{:.2f}x', 'at most 1x'),
        ('reading the saved host project vs the import alone (in process)', 'read_vs_import', '{:.2f}x',
         'at most 1x'),
        ('reading the saved host project: its share of the export (in process)', 'read_share_of_export',
         '{:.0%}', 'the smaller part'),
        ('kvhost export: time per layer', 'export_us_per_layer', '{:.1f} us', 'at most 25 us'),
        ('kvhost export: peak memory', 'export_mib', '{:.0f} MiB', 'at most 150 MiB (50k layers)'),
        ('host calls per exported layer', 'calls_per_layer', '{:.1f}', 'at most 35'),
    ]
    print(f"Run of {datetime.datetime.now(datetime.timezone.utc):%Y-%m-%d %H:%M} UTC, {args.rounds} rounds:")
    print()
    header = '| measure | ' + ' | '.join(f"{r['items'] // 1000}k items ({r['layers']} layers)" for r in rows) + ' | goal |'
    print(header)
    print('|---' * (len(rows) + 2) + '|')
    for name, key, fmt, goal in goals:
        print(f'| {name} | ' + ' | '.join('not measured' if r[key] is None else fmt.format(r[key]) for r in rows)
              + f' | {goal} |')
    print()
    for r in rows:
        print(f"{r['items']} items: file {r['file_mib']:.1f} MiB, saved JSON {r['json_mib']:.1f} MiB; "
              f"bare load {r['load'] * 1e3:.1f} ms ({r['load_process'] * 1e3:.0f} ms as a process), "
              f"import {r['import'] * 1e3:.1f} ms, kvhost import --save {r['import_save'] * 1e3:.0f} ms "
              f"({r['import_save_mib']:.0f} MiB), kvhost show {r['show'] * 1e3:.0f} ms ({r['show_mib']:.0f} MiB), "
              f"reading the JSON {r['read'] * 1e3:.0f} ms, the export after it {r['export_in_process'] * 1e3:.0f} ms, "
              f"kvhost export {r['export'] * 1e3:.0f} ms ({r['export_mib']:.0f} MiB)")
    if any(r['load_vs_pugixml'] is None for r in rows):
        print('\nthe bare load vs pugixml is not measured: this build has no be_bench with BM_LoadOverPugixmlOfFile')


if __name__ == '__main__':
    main()
