#!/usr/bin/env python3
"""Writes a generated Tandrel project of about ITEMS track items.

The project has 10 to 100 sequences with three video and three audio tracks
each: linked video and sound pairs from movie media, stills, transitions,
markers, and from the second sequence on, the sequence before it nested as a
linked pair. Media are shared by twenty pairs and kept in bins of fifty.

    make_project.py ITEMS OUT.tdproj
"""
import sys

SECOND = 254016000000
FRAME_RATE = SECOND // 30
CLIP = 2 * SECOND
TRANSITION = SECOND // 2


def sequences_for(items):
    return min(100, max(10, items // 640))


def make_project(items):
    sequences = sequences_for(items)
    per_sequence = max(1, items // sequences)
    movies = max(1, items // 40)
    stills = max(1, items // 400)
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<tdproj version="1" name="Generated">']
    for m in range(movies):
        out.append(f'  <media id="m{m}" path="/media/clip{m}.mov">'
                   f'<video frame="0 0 1920 1080" frameRate="{FRAME_RATE}" duration="600s" par="1:1"/>'
                   '<audio sampleDuration="5292000" duration="600s" channels="2"/></media>')
    for s in range(stills):
        out.append(f'  <media id="p{s}" path="/media/still{s}.png" still="true">'
                   '<video frame="0 0 1920 1080" duration="0s" par="1:1"/></media>')
    for m in range(movies):
        out.append(f'  <masterclip id="c{m}" media="m{m}"/>')
    for s in range(stills):
        out.append(f'  <masterclip id="q{s}" media="p{s}"/>')
    for k in range(sequences):
        out.append(f'  <masterclip id="sc{k}" sequence="s{k}"/>')

    unit = 0
    for k in range(sequences):
        video = [[], [], []]
        audio = [[], [], []]
        cursor = [0, 0, 0]
        count = 0
        link = 0
        while count < per_sequence:
            unit += 1
            track = unit % 2
            start = cursor[track]
            end = start + CLIP
            cursor[track] = end
            link += 1
            clip = (f'<clip masterclip="c{unit % movies}" start="{start}" end="{end}" '
                    f'in="{(unit % 7) * SECOND}" out="{(unit % 7) * SECOND + CLIP}" link="{link}"')
            if unit % 8 == 0:
                video[track].append(clip + f'><marker start="{SECOND // 2}" name="Mark {unit}" comment="generated"/></clip>')
            else:
                video[track].append(clip + '/>')
            audio[track].append(clip + '/>')
            count += 2
            if unit % 10 == 0 and count < per_sequence:
                video[track].append(f'<transition match="AE.ADBE Cross Dissolve New" name="Cross Dissolve" '
                                    f'start="{end - TRANSITION}" end="{end}"/>')
                count += 1
            if count >= per_sequence:
                break
            start = cursor[2]
            if k > 0 and unit % 25 == 0:
                link += 1
                nested = (f'<clip masterclip="sc{k - 1}" start="{start}" end="{start + CLIP}" '
                          f'in="0" out="{CLIP}" link="{link}"/>')
                video[2].append(nested)
                audio[2].append(nested)
                cursor[2] = start + CLIP
                count += 2
            elif unit % 7 == 0:
                video[2].append(f'<clip masterclip="q{unit % stills}" start="{start}" end="{start + SECOND}"/>')
                cursor[2] = start + SECOND
                count += 1
        out.append(f'  <sequence id="s{k}" name="Sequence {k + 1}">')
        out.append(f'    <video frameRate="{FRAME_RATE}" frame="0 0 1920 1080" par="1:1">')
        for t in video:
            out.append('      <track>')
            out.extend('        ' + c for c in t)
            out.append('      </track>')
        out.append('    </video>')
        out.append('    <audio sampleDuration="5292000" channels="stereo">')
        for t in audio:
            out.append('      <track>')
            out.extend('        ' + c for c in t)
            out.append('      </track>')
        out.append('    </audio>')
        if k % 3 == 0:
            out.append(f'    <marker start="{SECOND}" name="Sequence mark" duration="{SECOND}"/>')
        out.append('  </sequence>')

    out.append('  <root>')
    for m in range(movies):
        if m % 50 == 0:
            if m:
                out.append('    </bin>')
            out.append(f'    <bin name="Media {m // 50 + 1}">')
        out.append(f'      <item masterclip="c{m}"/>')
    out.append('    </bin>')
    out.append('    <bin name="Stills">')
    out.extend(f'      <item masterclip="q{s}"/>' for s in range(stills))
    out.append('    </bin>')
    out.append('    <bin name="Sequences">')
    out.extend(f'      <item masterclip="sc{k}"/>' for k in range(sequences))
    out.append('    </bin>')
    out.append('  </root>')
    out.append('</tdproj>')
    return '\n'.join(out) + '\n'


def main(argv):
    if len(argv) != 3 or not argv[1].isdigit() or int(argv[1]) < 1:
        sys.stderr.write(__doc__)
        return 2
    with open(argv[2], 'w', encoding='utf-8') as f:
        f.write(make_project(int(argv[1])))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
