#!/usr/bin/env python3
"""The ranking rules, written straight, as the reference that the indexed
ranking is timed against (bench_matching's BM_RankVsPython).

Input (argument 1): a JSON file {"records": [[search_key, path], ...],
"requests": [[target_key, [target words...]], ...]} where the requests are
already normalised (lower-cased, numbering stripped, key and words made),
so that only the ranking itself is timed here.

Output: one JSON object {"seconds": S, "results": [[[path, score], ...], ...]}
with the time the rankings took (loading excluded) and each request's
candidates, best first.
"""
import json
import sys
import time

MIN_KEY = 2
FULL = 100
BEST_OVERLAP = 99
MIN_SCORE = 40
MAX_CANDIDATES = 20


def rank(records, target_key, target_words):
    if len(target_key) < MIN_KEY:
        return []
    scored = []
    for key, path in records:
        if len(key) < MIN_KEY:
            continue
        score = 0
        if target_key in key or key in target_key:
            score = FULL
        elif target_words:
            count = 0
            for w in target_words:
                if w in key:
                    count += 1
            if count > 0:
                score = int(count / len(target_words) * 100.0)
                if score == FULL:
                    score = BEST_OVERLAP
        if score >= MIN_SCORE:
            scored.append((score, path))
    scored.sort(key=lambda c: -c[0])  # stable: equal scores keep library order
    result, paths = [], set()
    for score, path in scored:
        if len(result) >= MAX_CANDIDATES:
            break
        if path not in paths:
            paths.add(path)
            result.append([path, score])
    return result


def main():
    with open(sys.argv[1], encoding="utf-8", errors="surrogateescape") as f:
        data = json.load(f)
    records = [(k, p) for k, p in data["records"]]
    requests = data["requests"]
    start = time.perf_counter()
    results = [rank(records, key, words) for key, words in requests]
    seconds = time.perf_counter() - start
    json.dump({"seconds": seconds, "results": results}, sys.stdout)


if __name__ == "__main__":
    main()
