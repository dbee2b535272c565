"""Futures calendar oracle: trading days with pandas' CustomBusinessDay.

stdin: the first line holds the holiday dates YYYYMMDD (blank separated);
every other line is one query, answered by one output line:
  holiday Y M D          -> 1 when not a trading day (weekend, listed, or no such date), else 0
  nth Y M N DIR          -> the N-th trading day (N <= 1: the first) counted from the
                            month's first day forward (DIR 1) or last day backward (DIR -1)
  sf Y M DAY             -> day DAY of the month or the next trading day after it
  if Y M                 -> third Friday of the month or the next trading day after it
  iflist DATE            -> the IF codes listed on DATE (nothing on a holiday)
  normal Y M PRODUCT M1,M2,...  -> contract codes of the (ascending) months over the next
                            twelve months from (Y, M); A/SR/WS/QM over 24 months less
                            the last len(months)//2
"""
import datetime
import sys

import pandas as pd


def ymd(ts):
    return ts.year * 10000 + ts.month * 100 + ts.day


def main():
    lines = sys.stdin.read().split("\n")
    hol = [datetime.date(int(h[:4]), int(h[4:6]), int(h[6:])) for h in lines[0].split()]
    cbd = pd.offsets.CustomBusinessDay(holidays=hol)
    holset = set(hol)

    def not_trading(y, m, d):
        try:
            day = datetime.date(y, m, d)
        except ValueError:
            return True
        return day.weekday() >= 5 or day in holset

    def if_account(period):
        first = pd.Timestamp(period.year, period.month, 1)
        third_friday = pd.offsets.WeekOfMonth(week=2, weekday=4).rollforward(first)
        return ymd(cbd.rollforward(third_friday))

    def if_codes(period):
        months = [period, period + 1]
        p = period + 1
        while len(months) < 4:
            p = p + 1
            if p.month % 3 == 0:
                months.append(p)
        return ["IF%02d%02d" % (q.year % 100, q.month) for q in months]

    out = []
    for line in lines[1:]:
        q = line.split()
        if not q:
            continue
        k = q[0]
        if k == "holiday":
            out.append("1" if not_trading(int(q[1]), int(q[2]), int(q[3])) else "0")
        elif k == "nth":
            y, m, n, direction = map(int, q[1:])
            n = max(n, 1)
            if direction > 0:
                r = pd.date_range(start=pd.Timestamp(y, m, 1), periods=n, freq=cbd)[-1]
            else:
                last = pd.Timestamp(y, m, 1) + pd.offsets.MonthEnd(0)
                r = pd.date_range(end=last, periods=n, freq=cbd)[0]
            out.append(str(ymd(r)))
        elif k == "sf":
            y, m, d = map(int, q[1:])
            out.append(str(ymd(cbd.rollforward(pd.Timestamp(y, m, d)))))
        elif k == "if":
            out.append(str(if_account(pd.Period(year=int(q[1]), month=int(q[2]), freq="M"))))
        elif k == "iflist":
            date = int(q[1])
            y, m, d = date // 10000, date % 10000 // 100, date % 100
            if not_trading(y, m, d):
                out.append("")
                continue
            this = pd.Period(year=y, month=m, freq="M")
            front = next(p for p in (this - 1, this, this + 1) if if_account(p) >= date)
            out.append(" ".join(if_codes(front)))
        elif k == "normal":
            y, m, product = int(q[1]), int(q[2]), q[3]
            months = [int(x) for x in q[4].split(",")]
            span = 24 if product in ("A", "SR", "WS", "QM") else 12
            periods = pd.period_range(start=pd.Period(year=y, month=m, freq="M"), periods=span, freq="M")
            codes = ["%s%02d%02d" % (product, p.year % 100, p.month) for p in periods if p.month in months]
            if span == 24 and len(months) >= 2:
                codes = codes[: len(codes) - len(months) // 2]
            out.append(" ".join(codes))
        else:
            out.append("?")
    print("\n".join(out))


if __name__ == "__main__":
    main()
