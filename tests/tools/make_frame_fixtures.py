#!/usr/bin/env python3
"""Writes the frame fixture cases under tests/fixtures/frame/.

Each case is a check file and the map file expected from it, written out
line by line as worked out by hand from the addressing and summary rules
(the rows, gap lines and fault lines are spelled out literally, not
computed).  A case that ends through the error report has no `stdout`:
it carries `stdout_prefix` (the first 42 columns of the console line),
`status` 1 and, when the map file cannot be written, an empty `fatal`
marker; frame_fixture_test.cc checks those.  Every line ends with CR LF.

Run from anywhere: python3 tests/tools/make_frame_fixtures.py
"""
import os
import shutil

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures", "frame")
CRLF = "\r\n"

def text(lines):
    return ''.join(l + CRLF for l in lines)

def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data.encode('latin-1'))

HDR_EN = '  ; Adress ; Type ; Tag ; Variable '
HDR_FR = '  ; Adresse ; Type  ; Tag  ; Variable   '
def title(t): return ';*' + ' ' * 12 + t
def err_line(num, line):
    a = 'Internal Error Number '
    a += ' ' * (28 - len(a))
    n = ' %d ' % num
    a += n + ' ' * (42 - len(a) - len(n))
    return a + ' %d ' % line
def console(num, line):
    a = 'erreur '
    a += ' ' * (14 - len(a))
    n = ' %d ' % num
    a += n + ' ' * (28 - len(a) - len(n))
    n = ' %d ' % line
    a += n + ' ' * (42 - len(a) - len(n))
    return a

clean = {}
errors = {}

# ---------------------------------------------------------------- headers
clean['header_example_english'] = ([
    'English', 'START_EQT', 'Plc1,3,Mod 984', 'START_FRAME', 'Net1,Plc1,Words',
    '2,100,x,0,Word,5,0', 'first ignored line', 'second ignored line'], [
    '** Equipment :Plc1 Type MOD 984',
    title('Frame :NET1 PLC1 WORDS Type  WORD Start: 0001  Len= 100'),
    HDR_EN])

clean['header_example_french_s7_series'] = ([
    'FRANCAIS', 'START_EQT', 'Api2,1,S7 Series', 'START_FRAME', 'Res2,Api2,Db',
    '2,32,x,100,Db,7,12#0', 'first ignored line', 'second ignored line'], [
    '** Equipement :Api2 Type S7 SERIES',
    title('Trame :RES2 API2 DB Type  DB Debut: 100  Longueur= 32'),
    HDR_FR])

# ---------------------------------------------------------------- language line
clean['language_lower_case_is_english'] = (['english', 'START_EQT', 'P,1,t'], ['** Equipment :P Type T'])
clean['language_with_blank_is_french'] = (['English ', 'START_EQT', 'P,1,t'], ['** Equipement :P Type T'])
# The first line is never a section word.
clean['language_line_start_eqt'] = (['START_EQT', 'START_EQT', 'P,1,t'], ['** Equipement :P Type T'])
clean['language_line_only'] = (['English'], [])

# ---------------------------------------------------------------- occupancy
FR1 = ['English', 'START_EQT', 'PLC1,1,JBUS', 'START_FRAME', 'NET1,PLC1,FR1,',
       '2,10,X,100,WORD,,', 'skipped one', 'skipped two']
FR1_HEAD = ['** Equipment :PLC1 Type JBUS',
            title('Frame :NET1 PLC1 FR1  Type  WORD Start: 100  Len= 10'), HDR_EN]
SPEED = 'REG,C,ZONE1,PUMP,SPEED,,,,"Pump speed",NET1,PLC1,FR1,I,0,0,16,'
STATE = 'REG,C,ZONE1,PUMP,STATE,,,,"Pump state",NET1,PLC1,FR1,I,6,0,16,'
POS = 'REG,C,ZONE1,VALVE,POS,,,,"Valve position",NET1,PLC1,FR1,I,7,0,16,'
CMD = 'REG,C,ZONE1,VALVE,CMD,,,,"Valve command",NET1,PLC1,FR1,L,5,0,32,'
ROW_SPEED = ';WORD 100;REG;C;ZONE1.PUMP.SPEED;Pump speed";NET1'
ROW_STATE = ';WORD 103;REG;C;ZONE1.PUMP.STATE;Pump state";NET1'
clean['occupancy_example'] = (FR1 + [SPEED, STATE], FR1_HEAD + [
    ROW_SPEED, '; Gap = 2', ROW_STATE, '; Gap = 6'])
clean['occupancy_example_conflicts'] = (FR1 + [SPEED, STATE, POS, CMD], FR1_HEAD + [
    '! Conflict with other variable =' + ROW_STATE, 'Variable =' + POS, '',
    '! Conflict with other variable =' + ROW_STATE, 'Variable =' + CMD,
    ROW_SPEED, '; Gap = 24', ';WORD 102;REG;C;ZONE1.VALVE.CMD;Valve command";NET1',
    ROW_STATE, '; Gap = 88'])

# ---------------------------------------------------------------- driver
clean['section_words_in_other_case'] = (FR1 + ['start_frame', 'START_FRAME ', ' START_EQT', ''],
    FR1_HEAD + ['Cannot find  NET1,PLC1,FR1, start_frame',
                'Cannot find  NET1,PLC1,FR1, START_FRAME ',
                'Cannot find  NET1,PLC1,FR1,  START_EQT',
                'Cannot find  NET1,PLC1,FR1, '])

# Before any frame the key is empty and found at the start of the line;
# before any equipment the fault texts are empty and addresses plain.
clean['empty_key_before_first_frame'] = (['English', 'I,6,0,16,A,B,C,,D,E', 'X,1,0,0,'], [
    ' X,1,0,0,', ';3;I;6;0.16.A.B.C;'])

clean['lines_between_equipment_and_frame'] = (FR1 + [
    'REG,C,Z,A,B,,,,"a",NET1,PLC1,FR1,I,0,0,16,',
    'START_EQT', 'PLC2,2,MOD',
    'REG,C,Z,C,D,,,,"c",NET1,PLC1,FR1,I,4,0,16,',
    'START_FRAME', 'NET2,PLC2,FR2,', '2,4,X,0,WORD,,', 'i1', 'i2',
    'REG,C,Z,E,F,,,,"e",NET2,PLC2,FR2,I,2,0,16,'], FR1_HEAD + [
    ';WORD 100;REG;C;Z.A.B;a";NET1', '; Gap = 9',
    '** Equipment :PLC2 Type MOD',
    ';WORD 103;REG;C;Z.C.D;c";NET1',
    title('Frame :NET2 PLC2 FR2  Type  WORD Start: 1  Len= 4'), HDR_EN,
    '; Gap = 1', ';WORD 2;REG;C;Z.E.F;e";NET2', '; Gap = 2'])

# ---------------------------------------------------------------- addressing
def frame(key, items): return ['START_FRAME', key, items, '-', '-']
clean['address_families'] = (['English', 'START_EQT', 'AG1,1,S5-115U'] + frame('N1,AG1,DB20,', '2,64,x,10,Db,20,') + [
    'B,C,S5,BIT,A,,,,"s5 bit",N1,AG1,DB20,B,3,2,1,',
    'B,C,S5,WORD,A,,,,"s5 word",N1,AG1,DB20,I,4,0,16,',
    'B,C,S5,TEXT,A,,,,"s5 text",N1,AG1,DB20,C,8,0,32,',
    'START_EQT', 'CPU1,2,S7-200'] + frame('N1,CPU1,DB5,', '1,100,x,0,DB,5,') + [
    'B,C,S7,BIT,A,,,,"s7 bit",N1,CPU1,DB5,b,3,2,1,',
    'B,C,S7,BIT,B,,,,"s7 bit 9",N1,CPU1,DB5,B,2,9,1,',
    'B,C,S7,LONG,A,,,,"s7 long",N1,CPU1,DB5,L,6,0,32,',
    'START_EQT', 'CPU2,3,S7-300/400'] + frame('N1,CPU2,DB,', '2,8,x,0,DB,99,#5') + [
    'B,C,S7S,WORD,A,,,,"s7s word",N1,CPU2,DB,I,2,0,16,',
    'START_EQT', 'CPU3,4,S5 and S7'] + frame('N1,CPU3,MW,', '2,8,x,0,MW,9,') + [
    'B,C,MIX,WORD,A,,,,"mix",N1,CPU3,MW,U,2,0,16,'], [
    '** Equipment :AG1 Type S5-115U',
    title('Frame :N1 AG1 DB20  Type  DB Start: 10  Len= 64'), HDR_EN,
    '; Gap = 26', ';DB 20-11.10;B;C;S5.BIT.A;s5 bit";N1',
    '; Gap = 5', ';DB 20-12;B;C;S5.WORD.A;s5 word";N1',
    '; Gap = 1', ';DB 20-18;B;C;S5.TEXT.A;s5 text";N1', '; Gap = 59',
    '** Equipment :CPU1 Type S7-200',
    title('Frame :N1 CPU1 DB5  Type  DB Start: 0  Len= 100'), HDR_EN,
    '; Gap = 25', ';DB 5-2.1;B;C;S7.BIT.B;s7 bit 9";N1',
    ';DB 5-3.2;B;C;S7.BIT.A;s7 bit";N1',
    '; Gap = 21', ';DB 5-6;B;C;S7.LONG.A;s7 long";N1', '; Gap = 93',
    '** Equipment :CPU2 Type S7-300/400',
    title('Frame :N1 CPU2 DB  Type  DB Start: 0  Len= 8'), HDR_EN,
    '; Gap = 1', ';DB -2;B;C;S7S.WORD.A;s7s word";N1', '; Gap = 6',
    '** Equipment :CPU3 Type S5 AND S7',
    title('Frame :N1 CPU3 MW  Type  MW Start: 0  Len= 8'), HDR_EN,
    '; Gap = 1', ';MW 2;B;C;MIX.WORD.A;mix";N1', '; Gap = 6'])

clean['address_notation'] = (['English', 'START_EQT', 'M1,1,Modicon 984'] + frame('N,M1,A,', '2,20,x,98,WORD,,') + [
    'R,C,P,Q,,,,,"q",N,M1,A,I,4,0,16,',
    'R,C,P,B,,,,,"b",N,M1,A,B,6,3,1,'] + frame('N,M1,B,', '2,20,x,-6,WORD,,') + [
    'R,C,P,N,,,,,"n",N,M1,B,U,0,0,16,'] + frame('N,M1,C,', '2,20,x,9999,WORD,,') + [
    'START_EQT', 'H1,2,hex 984'] + frame('N,H1,A,', '2,20,x,255,WORD,,') + [
    'R,C,P,H,,,,,"h",N,H1,A,I,20,0,16,',
    'START_NETWORK', '211,Main net',
    'START_EQT', 'F1,3,Free'] + frame('N,F1,A,', '2,20,x,255,WORD,,') + [
    'START_EQT', 'A1,4,April'] + frame('N,A1,A,', '2,20,x,4096,WORD,,') + [
    'START_NETWORK', '5',
    'START_EQT', 'F2,5,Free'] + frame('N,F2,A,', '0,32,x,255,BIT,,') + [
    'R,C,P,F,,,,,"f",N,F2,A,B,1,2,1,'] + frame('N,F2,B,', '0,32,x,0,Word-Bit,,') + [
    'R,C,P,W,,,,,"w",N,F2,B,B,3,1,1,'], [
    '** Equipment :M1 Type MODICON 984',
    title('Frame :N M1 A  Type  WORD Start: 0099  Len= 20'), HDR_EN,
    '; Gap = 2', ';WORD 0101;R;C;P.Q;q";N', '; Gap = 3', ';WORD 0102.3;R;C;P.B;b";N', '; Gap = 253',
    title('Frame :N M1 B  Type  WORD Start: 00-5  Len= 20'), HDR_EN,
    ';WORD 00-5;R;C;P.N;n";N', '; Gap = 19',
    title('Frame :N M1 C  Type  WORD Start: 10000  Len= 20'), HDR_EN,
    '** Equipment :H1 Type HEX 984',
    title('Frame :N H1 A  Type  WORD Start: 100  Len= 20'), HDR_EN,
    'Cannot find  N,H1,A, Main net',
    '; Gap = 10', ';WORD 10A;R;C;P.H;h";N', '; Gap = 9',
    '** Equipment :F1 Type FREE',
    title('Frame :N F1 A  Type  WORD Start: FF  Len= 20'), HDR_EN,
    '** Equipment :A1 Type APRIL',
    title('Frame :N A1 A  Type  WORD Start: 1000  Len= 20'), HDR_EN,
    '** Equipment :F2 Type FREE',
    title('Frame :N F2 A  Type  BIT Start: 255  Len= 32'), HDR_EN,
    '; Gap = 10', ';BIT 265;R;C;P.F;f";N', '; Gap = 21',
    title('Frame :N F2 B  Type  WORD-BIT Start: 0  Len= 32'), HDR_EN,
    '; Gap = 25', ';WORD-BIT 1.9;R;C;P.W;w";N', '; Gap = 6'])

clean['gap_units'] = (['English', 'START_EQT', 'P,1,plain', 'START_FRAME', 'N,P,BYTES,',
    '1,10,x,0,BYTE,,,extra item', '-',
    'R,C,V,A,,,,,"a",N,P,BYTES,I,0,0,8,',
    'R,C,V,B,,,,,"b",N,P,BYTES,I,2,4,8,',
    'R,C,V,C,,,,,"c",N,P,BYTES,I,5,4,8,'] + frame('N,P,LAST,', '2,10,x,0,WORD,,') + [
    'R,C,V,D,,,,,"d",N,P,LAST,I,18,0,16,'] + frame('N,P,LONG,', '2,3000,x,0,WORD,,') + [
    'R,C,V,E,,,,,"e",N,P,LONG,I,0,0,16,'], [
    '** Equipment :P Type PLAIN',
    title('Frame :N P BYTES  Type  BYTE Start: 0  Len= 10'), HDR_EN,
    ';BYTE 0;R;C;V.A;a";N', '; Gap = 12', ';BYTE 1;R;C;V.B;b";N', '; Gap = 2',
    ';BYTE 2;R;C;V.C;c";N', '; Gap = 28',
    title('Frame :N P LAST  Type  WORD Start: 0  Len= 10'), HDR_EN,
    '; Gap = 9', ';WORD 9;R;C;V.D;d";N',
    title('Frame :N P LONG  Type  WORD Start: 0  Len= 3000'), HDR_EN,
    ';WORD 0;R;C;V.E;e";N', '; Gap = 2999'])

# ---------------------------------------------------------------- variable lines
def v(name, tail, quoted=None):
    q = name.lower() if quoted is None else quoted
    return 'R,C,V,%s,,,,,"%s",N,P,F,%s' % (name, q, tail)
L = {
 'key': 'R,C,V,K,,,,,"k",OTHER,I,0,0,16,',
 'nocomma': 'R,C,V,NC,,,,,"nc",N,P,F,I',
 'twice': 'R,C,V,TW,,,,,"N,P,F,I,1,0,16,",N,P,F,U,2,0,16,',
 'neg': v('NEG', 'I,-1,0,16,'),
 'negoff': v('NO', 'B,-1,8,1,'),
 'x4096': v('X4096', 'B,512,0,1,'),
 'x4095': v('L4095', 'B,511,7,1,'),
 'x4097': v('X4097', 'B,512,1,1,'),
 'huge': v('HUGE', 'B,300000000,0,1,'),
 'hugeneg': v('HUGENEG', 'B,-300000000,0,1,'),
 'zero': v('ZERO', 'I,40,0,0,'),
 'negl': v('NEGL', 'I,40,0,-16,'),
 'l300': v('L300', 'C,40,0,300,'),
 'end': v('END', 'C,500,0,100,'),
 'b2': v('B2', 'B,50,0,2,'),
 'i17': v('I17', 'I,50,0,17,'),
 'l33': v('L33', 'L,50,0,33,'),
 'unk': v('UNK', 'X,60,0,16,'),
 'bb': v('BB', 'B ,70,0,1,'),
 'nq': 'R,C,V,NQ,,,,,field9,N,P,F,I,80,0,16,',
 'qi': v('QI', 'I,90,0,16,', 'I'),
}
order = ['key', 'nocomma', 'twice', 'neg', 'negoff', 'x4096', 'x4095', 'x4097', 'huge', 'hugeneg',
         'zero', 'negl', 'l300', 'end', 'b2', 'i17', 'l33', 'unk', 'bb', 'nq', 'qi']
TL = '! Length of mapping too long = :'
clean['variable_line_faults'] = (['English', 'START_EQT', 'P,1,plain'] + frame('N,P,F,', '2,300,x,0,WORD,,')
    + [L[k] for k in order], [
    '** Equipment :P Type PLAIN',
    title('Frame :N P F  Type  WORD Start: 0  Len= 300'), HDR_EN,
    'Cannot find  N,P,F, ' + L['key'],
    'Adress Out of range index -8  ' + L['neg'],
    TL + ' 1   ' + L['x4096'],
    'Adress Out of range index  4097  ' + L['x4097'],
    'Adress Out of range index  2400000000  ' + L['huge'],
    'Adress Out of range index -2400000000  ' + L['hugeneg'],
    '! Length of mapping =0 : ' + L['zero'],
    '! Length of mapping =0 : ' + L['negl'],
    TL + ' 300   ' + L['l300'],
    TL + ' 100   ' + L['end'],
    TL + ' 2 ', 'Variable =' + L['b2'], '',
    TL + ' 17 ', 'Variable =' + L['i17'], '',
    TL + ' 33 ', 'Variable =' + L['l33'], '',
    'Unknown Type  X  ' + L['unk'],
    'Unknown Type  B   ' + L['bb'],
    ';WORD 0.0;R;C;V.NO;no";N',
    '; Gap = 7', ';WORD 0;R;C;V.TW;N;P',
    '; Gap = 456', ';WORD ;R;C;V.UNK;unk";N',
    '; Gap = 4', ';WORD ;R;C;V.BB;bb";N',
    '; Gap = 79', ';WORD 40;R;C;V.NQ;ield9',
    '; Gap = 4', ';WORD 45;R;C;V.QI;I";N',
    '; Gap = 3359', ';WORD 255.15;R;C;V.L4095;l4095";N',
    '; Gap = 689'])

FA = v('A', 'I,0,0,16,')
FS = v('SAME', 'I,0,0,16,')
FZ = v('ZERO', 'I,20,0,0,')
FL = v('LONG', 'C,20,0,300,')
FT = v('TYPE', 'I,20,0,20,')
FB = v('B', 'I,4,0,16,')
clean['french_faults_and_conflict'] = (['Francais', 'START_EQT', 'P,1,plain'] + frame('N,P,F,', '2,10,x,0,WORD,,')
    + [FA, FS, FZ, FL, FT, FB], [
    '** Equipement :P Type PLAIN',
    title('Trame :N P F  Type  WORD Debut: 0  Longueur= 10'), HDR_FR,
    '! Conflit avec la variable  =;WORD 0;R;C;V.A;a";N', 'Variable =' + FS, '',
    '! Longueur du lien =0 : ' + FZ,
    '! Longueur du lien trop long = 300   ' + FL,
    '! Longueur du lien trop long = 20 ', 'Variable =' + FT, '',
    ';WORD 0;R;C;V.A;a";N', '; Libre = 1', ';WORD 2;R;C;V.B;b";N', '; Libre = 7'])

# Number fields: a hexadecimal length beyond 32 bits keeps its value; line
# feed and carriage return before a sign are ignored like those before a
# digit.
NEG_LF_CR = v('NEG', 'I,\n\r-1,0,16,')
POS_LF_CR = v('POS', 'I,\n\r2,0,16,')
clean['number_fields'] = (['English', 'START_EQT', 'P,1,plain'] + frame('N,P,LONG,', '2,&HFFFFFFFF,x,0,WORD,,')
    + frame('N,P,F,', '2,10,x,0,WORD,,') + [NEG_LF_CR, POS_LF_CR], [
    '** Equipment :P Type PLAIN',
    title('Frame :N P LONG  Type  WORD Start: 0  Len= 4294967295'), HDR_EN,
    title('Frame :N P F  Type  WORD Start: 0  Len= 10'), HDR_EN,
    'Adress Out of range index -8  ' + NEG_LF_CR,
    '; Gap = 1', ';WORD 1;R;C;V.POS;pos";N', '; Gap = 8'])

# ---------------------------------------------------------------- runs that end in the error report
P_FRAME = ['English', 'START_EQT', 'P,1,plain']
P_HEAD = ['** Equipment :P Type PLAIN']
errors['missing_check_file'] = dict(check=None, map=None, console=(53, 6), fatal=True)
errors['missing_check_file_keeps_old_map'] = dict(check=None, old_map='old map' + CRLF, console=(53, 6), fatal=True)
errors['empty_check_file'] = dict(check='', map=None, console=(62, 6), fatal=True)
errors['ends_after_start_eqt'] = dict(check=text(['English', 'START_EQT']), map=[err_line(62, 72)], console=(62, 72))
errors['ends_after_start_frame'] = dict(
    check=text(P_FRAME + frame('N,P,F,', '2,10,x,0,WORD,,') + [v('A', 'I,0,0,16,'), 'START_FRAME']),
    map=P_HEAD + [title('Frame :N P F  Type  WORD Start: 0  Len= 10'), HDR_EN,
                  ';WORD 0;R;C;V.A;a";N', '; Gap = 9', err_line(62, 100)], console=(62, 100))
errors['frame_items_end_early'] = dict(check=text(P_FRAME + ['START_FRAME', 'N,P,F,', '2,10,x']),
    map=P_HEAD + [err_line(62, 112)], console=(62, 112))
# A hexadecimal number beyond 16 bits does not fit the 16-bit type code.
errors['hex_type_code_beyond_16_bits'] = dict(check=text(P_FRAME + frame('N,P,F,', '&HFFFFFFFF,10,x,0,WORD,,')),
    map=P_HEAD + [err_line(6, 112)], console=(6, 112))
errors['family3_seventh_item_without_hash'] = dict(
    check=text(['English', 'START_EQT', 'C,1,S7-300/400', 'START_FRAME', 'N,C,DB,', '2,10,x,0,DB,5,0', '-', '-']),
    map=['** Equipment :C Type S7-300/400', err_line(5, 114)], console=(5, 114))
errors['variable_line_without_offset_comma'] = dict(
    check=text(P_FRAME + frame('N,P,F,', '2,10,x,0,WORD,,') + [v('A', 'I,6')]),
    map=P_HEAD + [title('Frame :N P F  Type  WORD Start: 0  Len= 10'), HDR_EN, err_line(5, 25)], console=(5, 25))
errors['variable_line_without_length_comma'] = dict(
    check=text(P_FRAME + frame('N,P,F,', '2,10,x,0,WORD,,') + [v('A', 'I,6,0,16')]),
    map=P_HEAD + [title('Frame :N P F  Type  WORD Start: 0  Len= 10'), HDR_EN, err_line(5, 27)], console=(5, 27))
errors['row_text_with_eight_commas'] = dict(check=text(['English', 'I,0,0,16,A,B,C,D,E']),
    map=[err_line(5, 35)], console=(5, 35))
errors['address_beyond_32_bits'] = dict(
    check=text(P_FRAME + frame('N,P,F,', '2,10,x,2147483500,WORD,,') + [v('A', 'I,400,0,16,')]),
    map=P_HEAD + [title('Frame :N P F  Type  WORD Start: 2147483500  Len= 10'), HDR_EN, err_line(6, 31)],
    console=(6, 31))

shutil.rmtree(ROOT, ignore_errors=True)
for name, (check, expected) in clean.items():
    d = os.path.join(ROOT, name)
    write(os.path.join(d, 'input', 'QX_check.txt'), text(check))
    write(os.path.join(d, 'expected', 'QX_Map.csv'), text(expected))
for name, c in errors.items():
    d = os.path.join(ROOT, name)
    os.makedirs(os.path.join(d, 'input'), exist_ok=True)
    if c.get('check') is not None:
        write(os.path.join(d, 'input', 'QX_check.txt'), c['check'])
    else:
        # Keeps the otherwise empty input directory in the repository.
        write(os.path.join(d, 'input', '.keep'), '')
    if c.get('old_map') is not None:
        write(os.path.join(d, 'input', 'QX_Map.csv'), c['old_map'])
    if c.get('map') is not None:
        write(os.path.join(d, 'expected', 'QX_Map.csv'), text(c['map']))
    write(os.path.join(d, 'stdout_prefix'), console(*c['console']))
    write(os.path.join(d, 'status'), '1\n')
    if c.get('fatal'):
        # The map file is not open: the report's own write fails (error 52)
        # and the fatal-fault message follows the console line.
        error, line = c['console']
        write(os.path.join(d, 'stdout_tail'),
              CRLF + 'Fatal fault: error 52 at line %d in the report of error %d at line %d' % (line, error, line) + CRLF)
