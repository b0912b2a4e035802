# XM playback against openmpt123 (the reference player), module by module.
#
# tests/xm_fixtures/ holds small modules, one or more per playback behaviour,
# written by tools/xm_fixtures/make_fixtures.py; the first test checks that
# the generator still writes exactly those bytes. tests/e2e/xm_reference.py
# renders a module with ours and with openmpt123, aligns both on their first
# sound and compares the 10 ms loudness envelopes (goal >= 0.99) and the
# strongest pitch of every loud 46 ms frame (>= 95 % within a quarter
# semitone).
#
# XM_FIXTURES_ASSERTED lists the fixtures our player meets both goals on; each
# is one test. To see where every fixture stands (and which may join):
#   tests/e2e/xm_reference.py fixtures build/tessaryl tests/xm_fixtures /tmp/xm --xmp
# XM_REAL_ASSERTED lists the modules of ../shared/xm whose whole-song 100 ms
# envelope (>= 0.95) and duration (within 0.1 %) are asserted; the test prints
# the table for all five either way. XM_REFERENCE_PLAYER_ARGS go to tessaryl
# after the module (e.g. "--player;full").
# The comparisons skip (77) without openmpt123 or ../shared/xm.
set(XM_FIXTURES_ASSERTED
  amiga_table arpeggio auto_vibrato auto_vibrato_amiga break_jump envelope_position
  extra_fine_porta fadeout fine_slides finetune glissando global_volume key_off key_off_effect
  loops malformed_instrument_cut malformed_many_samples malformed_odd_header_sizes
  malformed_short_pattern malformed_truncated_sample multi_retrig note_cut note_delay
  panning_envelope panning_slide pattern_delay pattern_loop porta_up_down porta_volume_slide
  retrig sample_bits sample_offset set_panning speed_tempo tempo_123 tone_portamento tremolo
  tremolo_waveforms tremor vibrato vibrato_volume_slide vibrato_waveforms volume_column
  volume_column_porta volume_envelope volume_slide)
# universalnetwork2 has a second subsong (orders 18 and 19, which a jump
# passes over), which openmpt123 renders after the first by default.
set(XM_REAL_ASSERTED milky slumberjack sv_ttt theday)
set(XM_REFERENCE_PLAYER_ARGS "--player;full")

add_test(NAME xm_fixtures_reproduced
         COMMAND python3 ${CMAKE_SOURCE_DIR}/tools/xm_fixtures/make_fixtures.py
                 --check ${CMAKE_CURRENT_SOURCE_DIR}/xm_fixtures)
set_tests_properties(xm_fixtures_reproduced PROPERTIES LABELS "music" TIMEOUT 60)
# Each fixture lasts 2 to 10 s as the reference plays it.
add_test(NAME xm_fixtures_lengths
         COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/e2e/xm_reference.py lengths
                 ${CMAKE_CURRENT_SOURCE_DIR}/xm_fixtures)
set_tests_properties(xm_fixtures_lengths PROPERTIES LABELS "music" TIMEOUT 120
                     SKIP_RETURN_CODE 77)

if(TARGET tessaryl AND NOT WIN32)
  foreach(name IN LISTS XM_FIXTURES_ASSERTED)
    add_test(NAME xm_fixture_${name}
             COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/e2e/xm_reference.py fixture
                     $<TARGET_FILE:tessaryl> ${CMAKE_CURRENT_SOURCE_DIR}/xm_fixtures/${name}.xm
                     ${CMAKE_CURRENT_BINARY_DIR}/xm_reference/${name} --assert --xmp
                     -- ${XM_REFERENCE_PLAYER_ARGS})
    set_tests_properties(xm_fixture_${name} PROPERTIES LABELS "music" TIMEOUT 120
                         SKIP_RETURN_CODE 77)
  endforeach()
  string(REPLACE ";" "," real_asserted "${XM_REAL_ASSERTED}")
  add_test(NAME xm_reference_real
           COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/e2e/xm_reference.py real
                   $<TARGET_FILE:tessaryl> ${CMAKE_SOURCE_DIR}/../shared/xm
                   ${CMAKE_CURRENT_BINARY_DIR}/xm_reference/real --assert "${real_asserted},"
                   -- ${XM_REFERENCE_PLAYER_ARGS})
  set_tests_properties(xm_reference_real PROPERTIES LABELS "music" TIMEOUT 600
                       SKIP_RETURN_CODE 77)
endif()
