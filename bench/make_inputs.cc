// Writes large, realistic inputs for the benchmarks:
//   make_inputs project DIR RECORDS   a project of RECORDS variable records
//                                      (about 160 fields each, every kind),
//                                      OPC definitions, param, script and a
//                                      comm file of thousands of networks
//   make_inputs check FILE FRAMES      a check file of FRAMES frames with 50
//                                      variables each
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Binary mode keeps each "\r\n" as the same two bytes on every platform. A failed open, as when
// the directory does not exist, ends the program with status 1, so callers use the result without
// a null test.
FILE* create(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    std::perror(path.c_str());
    std::exit(1);
  }
  return f;
}

const char* const kKinds[] = {"REG", "BIT", "ALA", "CTV", "TXT", "CXT", "CMD", "ACM"};
const char* const kLetters[] = {"I", "E", "O", "I"};

// The values derive from i alone, so the same RECORDS gives the same file; most repeat by
// remainders, while the tag and item names stay unique.
void write_variable(FILE* f, long i) {
  std::string line = kKinds[i % 8];
  line += ",1,Site" + std::to_string(i % 37) + ",Unit" + std::to_string(i % 101) + ",Tag" + std::to_string(i);
  // Records whose i divides by 3 leave field 6 empty; both choices hold three commas, so later
  // field numbers do not shift.
  line += i % 3 ? ",Level,," : ",,,";   // fields 6 to 8
  line += ",";                           // field 9 (then piece by piece: g++ 12 warns -Wrestrict on "p" + std::to_string)
  for (int field = 9; field <= 16; ++field) {
    line += 'p';
    line += std::to_string(field);
    line += ',';
  }
  line += kLetters[i % 4];               // field 17
  // Each pass first writes the comma that ends the field before. Record 3 gets 18 * 7 + 3 = 129 in
  // field 18 and nothing in field 20.
  for (int field = 18; field <= 160; ++field) {
    line += ",";
    if (field == 28 || field == 29) line += "Eq" + std::to_string(i % 13);
    else if (field == 62) line += "0";
    else if (field == 63) line += "100";
    else if (field == 64) line += "1";
    else if (field == 147) line += "\"item" + std::to_string(i) + "\"";
    else if (field % 5 == 0) line += "";
    else line += std::to_string(field * 7 + i % 10);
  }
  std::fputs(line.c_str(), f);
  std::fputs("\r\n", f);
}

void make_project(const std::string& dir, long records) {
  FILE* v = create(dir + "/varexp.dat");
  std::fputs("OPCDEF,Server1,old-node,Old.Server.1,1,2,3\r\n", v);
  for (long i = 0; i < records; ++i) {
    // Comes before records 999, 1999 and so on, so definitions also stand in the midst of the
    // variables.
    if (i % 1000 == 999) std::fputs("OPCDEF,Server2,old-node,Old.Server.2,1,2,3\r\n", v);
    write_variable(v, i);
  }
  std::fclose(v);
  FILE* r = create(dir + "/RemoteIP.txt");
  std::fputs("192.0.2.10\r\n", r);
  std::fclose(r);
  FILE* p = create(dir + "/param.dat");
  std::fputs("PROJECT,Bench,1\r\nLIBRARY,Main,Main,Main,0,0,0,1,1,1,,,0,0,\r\n", p);
  std::fputs("PROG,\"main.prg\",\"\",\"startup\",,,,,,1,1,1\r\n", p);
  for (int i = 0; i < 2000; ++i) std::fprintf(p, "ALARMGROUP,%d,\"Group %d\",0,1\r\n", i, i);
  std::fclose(p);
  FILE* s = create(dir + "/script.dat");
  std::fputs("[Modules]\r\nMain=Main.bas\r\n[Options]\r\nTrace=0\r\n", s);
  std::fclose(s);
  FILE* c = create(dir + "/comm.dat");
  // With 3 equipments a network and 4 frames an equipment this makes 64000 lines; frame names
  // repeat, equipment names do not.
  for (int n = 0; n < 4000; ++n) {
    std::fprintf(c, "NETWORK,Net%d,Network %d,0,%d,1,2,3,4,5\r\n", n, n, n % 4 ? 263 : 264);
    for (int e = 0; e < 3; ++e) {
      std::fprintf(c, "EQT,Plc%d_%d,Net%d,0,1,1,10,12#34#5,x\r\n", n, e, n);
      for (int fr = 0; fr < 4; ++fr)
        std::fprintf(c, "FRAME,F%d,Plc%d_%d,R,1,2,3,4,5,6,7,8\r\n", fr, n, e);
    }
  }
  std::fclose(c);
}

void make_check(const std::string& path, long frames) {
  FILE* f = create(path);
  std::fputs("English\r\nSTART_NETWORK\r\n7\r\n", f);
  const char* const kTypes[] = {"JBUS", "MOD 984", "S5", "S7 SERIES", "APRIL"};
  for (long fr = 0; fr < frames; ++fr) {
    // Frame 0 already starts an equipment, so no frame comes before one. Frame 250 belongs to
    // Plc2, of type S5.
    if (fr % 100 == 0) std::fprintf(f, "START_EQT\r\nPlc%ld,%ld,%s\r\n", fr / 100, fr / 100, kTypes[(fr / 100) % 5]);
    // read_frame_header takes a key line, seven items, then two lines it drops, hence the fillers.
    // Type code 2 gives 16 bits per element, so 200 elements make 3200 bits.
    std::fprintf(f, "START_FRAME\r\nNet1,Plc%ld,Fr%ld,\r\n2,200,x,%ld,DB WORD,5,12#0\r\nignored\r\nignored\r\n",
                 fr / 100, fr, fr * 10);
    for (int v = 0; v < 50; ++v) {
      const char* type = v % 5 == 0 ? "B" : (v % 5 == 4 ? "L" : "I");
      const int length = v % 5 == 0 ? 1 : (v % 5 == 4 ? 32 : 16);
      // Offsets are 6 bytes apart and the longest variable takes 32 bits, so none overlap. The
      // last starts at bit 49 * 6 * 8 = 2352 and ends within the frame's 3200.
      std::fprintf(f, "REG,C,Zone%d,Pump%d,Speed%d,,,,\"Pump %d speed\",Net1,Plc%ld,Fr%ld,%s,%d,0,%d,\r\n",
                   v % 7, v, v, v, fr / 100, fr, type, v * 6, length);
    }
  }
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_inputs project DIR RECORDS | check FILE FRAMES\n");
    return 2;
  }
  const std::string what = argv[1];
  if (what == "project") make_project(argv[2], std::atol(argv[3]));
  else if (what == "check") make_check(argv[2], std::atol(argv[3]));
  else return 2;
  return 0;
}
