// The page's own words, English and French, chosen by the check file's
// language line like the map's texts.
#pragma once

namespace frame {

struct Words {
  const char* lang;
  const char* frame_map_of;
  const char* one_equipment;
  const char* many_equipment;
  const char* one_frame;
  const char* many_frames;
  const char* one_placed;
  const char* many_placed;
  const char* one_conflict;
  const char* many_conflicts;
  const char* one_fault;
  const char* many_faults;
  const char* one_variable_placed;
  const char* many_variables_placed;
  const char* legend;
  const char* frames_heading;
  const char* columns[6];
  const char* outside_heading;
  const char* outside_entry;
  const char* before_first_frame;
  const char* after_equipment_1;   // + equipment name
  const char* after_equipment_2;   // + frame key
  const char* equipment_type_1;    // + name
  const char* equipment_type_2;    // + type
  const char* line;                // "line "
  const char* held_already_1;      // ": "
  const char* the_bit;             // "bit ", of a line outside any frame
  const char* held_already_2;      // " is held already; "
  const char* refused;
  const char* keeps;               // + bit range
  const char* bit;
  const char* bits;
  const char* to;
  const char* asked_1;             // ", of "
  const char* asked_2;             // " asked for"
  const char* free_words;
  const char* space_words;
  const char* out_words;
  const char* clash_words;         // after "bit N"
  const char* head;                // the label of the bit numbers
  const char* cut_1;               // + map size
  const char* cut_2;
  const char* ended_here;
  const char* ended_before_picture;
  const char* ended_at_fault_1;    // + the fault's words
  const char* ended_at_fault_2;
  const char* findings;            // the heading of the list of findings
  const char* no_findings;
  const char* more_findings_1;     // + the count of findings not listed
  const char* more_findings_2;
  const char* find_placeholder;    // the search field's
  const char* find_none;
  const char* find_one;            // after the count of matches
  const char* find_many;
  const char* find_more_1;         // + the count of matches not listed
  const char* find_more_2;
  const char* thousands;           // between groups of three digits of a count
  bool zero_is_one;                // French counts 0 and 1 in the singular
};

extern const Words kEnglishWords;
extern const Words kFrenchWords;

inline const Words& page_words(bool english) { return english ? kEnglishWords : kFrenchWords; }

}  // namespace frame
