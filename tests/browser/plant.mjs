// What the page's browser test, its benchmark and the README's pictures
// share: a plant's check file and the Chromium to drive.
import { existsSync } from 'node:fs';
import { join, delimiter } from 'node:path';

// A plant of 2,000 frames of 50 variables (100,000), each name its own
// (Zone<frame>.Pump<n>.Speed<n>); a conflict in frames 1,001, 1,501 and
// 2,000, and in the last a fault line and a quoted text with a comma.
export function plantCheckFile() {
  const lines = ['English', 'START_NETWORK', '7'];
  const types = ['JBUS', 'MOD 984', 'S5', 'S7 SERIES', 'APRIL'];
  for (let fr = 0; fr < 2000; ++fr) {
    const plc = Math.floor(fr / 100);
    if (fr % 100 === 0) lines.push('START_EQT', `Plc${plc},${plc},${types[plc % 5]}`);
    lines.push('START_FRAME', `Net1,Plc${plc},Fr${fr},`, `2,200,x,${fr * 10},DB WORD,5,12#0`, 'ignored', 'ignored');
    for (let v = 0; v < 50; ++v) {
      const type = v % 5 === 0 ? 'B' : v % 5 === 4 ? 'L' : 'I';
      const length = v % 5 === 0 ? 1 : v % 5 === 4 ? 32 : 16;
      lines.push(`REG,C,Zone${fr},Pump${v},Speed${v},,,,"Pump ${v} speed",Net1,Plc${plc},Fr${fr},${type},${v * 6},0,${length},`);
    }
    if (fr === 1000 || fr === 1500 || fr === 1999)
      lines.push(`REG,C,Zone${fr},Spare,Twice,,,,"twice",Net1,Plc${plc},Fr${fr},I,12,0,16,`);
    if (fr === 1999) {
      lines.push(`REG,C,Zone${fr},Spare,Bad,,,,"bad",Net1,Plc${plc},Fr${fr},Q,300,0,16,`);
      lines.push(`REG,C,Zone${fr},Spare,Note,,,,"spare, unused",Net1,Plc${plc},Fr${fr},I,302,0,16,`);
    }
  }
  return lines.join('\r\n') + '\r\n';
}

// Chromium from CHROMIUM, or found on PATH; undefined without one.
export function findChromium() {
  return process.env.CHROMIUM ||
    (process.env.PATH || '').split(delimiter).flatMap(d => ['chromium', 'chromium-browser'].map(n => join(d, n)))
      .find(p => existsSync(p));
}
