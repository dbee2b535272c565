# pandas beside the series benchmark, run interleaved with it.
# stdin, three blocks each ended by a line "end":
#   snapshots, "<time ms> <price> <cumulative volume> <cumulative amount>";
#   day bars, "<time ms> <open> <high> <low> <close> <lastClose> <cumulativeAdjustFactor>";
#   events, "<time ms> <cash> <bonus> <gift> <allot ratio> <allot price>";
# then one job name per line, for each of which the job runs once and
# "<ns> <rows out>" is written (ns of the job alone, by its own clock):
#   minutes: one-minute bars of the snapshots (open, high, low, close of the
#     price; volume and amount from the rises of the cumulative totals);
#   forward: every price of every bar brought through each later event,
#     p' = (p + a * r - c) / (1 + s + g + a), composed per bar position;
#   ratiobackward: every price multiplied by the bar's cumulative factor.
import numpy as np
import pandas as pd

import timedpeer

UTC8 = pd.Timedelta(hours=8)


def block():
    return np.array([[float(x) for x in row] for row in timedpeer.read_block()])


snaps = block()
bars = block()
events = block()

snap_frame = pd.DataFrame({
    "price": snaps[:, 1], "volume": snaps[:, 2], "amount": snaps[:, 3],
}, index=pd.to_datetime(snaps[:, 0].astype(np.int64), unit="ms") + UTC8)
price_cols = ["open", "high", "low", "close", "lastClose"]
bar_frame = pd.DataFrame({
    "time": bars[:, 0].astype(np.int64), "open": bars[:, 1], "high": bars[:, 2], "low": bars[:, 3],
    "close": bars[:, 4], "lastClose": bars[:, 5], "factor": bars[:, 6],
})
event_times = events[:, 0].astype(np.int64)


def minutes():
    dv = snap_frame["volume"].diff().fillna(snap_frame["volume"].iloc[0]).clip(lower=0)
    da = snap_frame["amount"].diff().fillna(snap_frame["amount"].iloc[0]).where(dv > 0, 0.0)
    frame = snap_frame.assign(dv=dv, da=da)
    r = frame.resample("1min", closed="left", label="right")
    out = r["price"].ohlc()
    out["volume"] = r["dv"].sum()
    out["amount"] = r["da"].sum()
    return out.dropna(subset=["open"])


def forward():
    # Each event is p -> p * m + k; the events after a bar compose into one
    # such map, taken from the last event back to the first.
    cash, bonus, gift, allot, allot_price = (events[:, i] for i in range(1, 6))
    d = 1.0 + bonus + gift + allot
    m_e = 1.0 / d
    k_e = (allot * allot_price - cash) / d
    n = len(events)
    m = np.ones(n + 1)
    k = np.zeros(n + 1)
    for i in range(n - 1, -1, -1):  # maps of the events i, i+1, ... in order
        m[i] = m_e[i] * m[i + 1]
        k[i] = k_e[i] * m[i + 1] + k[i + 1]
    first_later = np.searchsorted(event_times, bar_frame["time"].to_numpy(), side="right")
    out = bar_frame.copy()
    out[price_cols] = out[price_cols].mul(m[first_later], axis=0).add(k[first_later], axis=0)
    return out


def ratio_backward():
    out = bar_frame.copy()
    out[price_cols] = out[price_cols].mul(out["factor"], axis=0)
    return out


jobs = {"minutes": minutes, "forward": forward, "ratiobackward": ratio_backward}

timedpeer.serve(jobs)
