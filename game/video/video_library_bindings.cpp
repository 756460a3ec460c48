/*
 * Pairs the GameFn ids of the video library with the C++ functions that carry them out, and hands
 * the pairs out as one read-only list. Each entry holds an id and the address of a game_function
 * instance made for one C++ function, so functions with different parameters and results fit in
 * the same array. The list is a compile-time constant, and nothing here runs until
 * video_library_bindings is asked for it. The 256 interrupt stubs are not among these entries;
 * interrupt_stub_bindings supplies them as a separate list.
 */
#include "game/video/video_library_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/video/bank_switching.h"
#include "game/video/far_memory.h"
#include "game/video/movie_locks.h"
#include "game/video/selectors.h"
#include "game/video/vesa_queries.h"
#include "game/video/video_driver_file.h"
#include "game/video/video_interrupts.h"

namespace {

// An entry ties an id to a function by its written pair alone, so the two names may differ:
// dos_get_vector and dos_set_vector are bound to video_dos_get_vector and video_dos_set_vector.
// The compiler accepts a list with an id left out or given twice, so a new function needs its
// entry added by hand, exactly once. The array's length follows from the number of entries. A
// bound function must not be overloaded, because its bare address would then be ambiguous as a
// template argument. The entries are grouped by subject: interrupts, selectors, far memory, VESA,
// banks, locks and driver file.
constexpr std::array kVideoLibraryBindings = {
    GameBinding{GameFn::video_segread, &game_function<&video_segread>},
    GameBinding{GameFn::call_interrupt_stub, &game_function<&call_interrupt_stub>},
    GameBinding{GameFn::video_int386x, &game_function<&video_int386x>},
    GameBinding{GameFn::video_int386, &game_function<&video_int386>},
    GameBinding{GameFn::real_int86, &game_function<&real_int86>},
    GameBinding{GameFn::real_int86x, &game_function<&real_int86x>},
    GameBinding{GameFn::save_data_selector, &game_function<&save_data_selector>},
    GameBinding{GameFn::dos_get_vector, &game_function<&video_dos_get_vector>},
    GameBinding{GameFn::dos_set_vector, &game_function<&video_dos_set_vector>},
    GameBinding{GameFn::dpmi_int386, &game_function<&dpmi_int386>},
    GameBinding{GameFn::dpmi_map_physical_linear, &game_function<&dpmi_map_physical_linear>},
    GameBinding{GameFn::dpmi_set_base, &game_function<&dpmi_set_base>},
    GameBinding{GameFn::dpmi_set_limit, &game_function<&dpmi_set_limit>},
    GameBinding{GameFn::dpmi_make_selector, &game_function<&dpmi_make_selector>},
    GameBinding{GameFn::make_selector, &game_function<&make_selector>},
    GameBinding{GameFn::real_to_far_pointer, &game_function<&real_to_far_pointer>},
    GameBinding{GameFn::bios_data_selector, &game_function<&bios_data_selector>},
    GameBinding{GameFn::dos_alloc_block, &game_function<&dos_alloc_block>},
    GameBinding{GameFn::dos_alloc_paragraphs, &game_function<&dos_alloc_paragraphs>},
    GameBinding{GameFn::dos_free_block, &game_function<&dos_free_block>},
    GameBinding{GameFn::alloc_selectors, &game_function<&alloc_selectors>},
    GameBinding{GameFn::free_selectors, &game_function<&free_selectors>},
    GameBinding{GameFn::far_peek16, &game_function<&far_peek16>},
    GameBinding{GameFn::far_peek32, &game_function<&far_peek32>},
    GameBinding{GameFn::far_poke8, &game_function<&far_poke8>},
    GameBinding{GameFn::far_poke16, &game_function<&far_poke16>},
    GameBinding{GameFn::far_poke32, &game_function<&far_poke32>},
    GameBinding{GameFn::far_copy_from, &game_function<&far_copy_from>},
    GameBinding{GameFn::far_copy_to, &game_function<&far_copy_to>},
    GameBinding{GameFn::far_copy, &game_function<&far_copy>},
    GameBinding{GameFn::far_strcpy, &game_function<&far_strcpy>},
    GameBinding{GameFn::vesa_call_with_buffer, &game_function<&vesa_call_with_buffer>},
    GameBinding{GameFn::vesa_version, &game_function<&vesa_version>},
    GameBinding{GameFn::vesa_driver_query, &game_function<&vesa_driver_query>},
    GameBinding{GameFn::vesa_set_dac_width, &game_function<&vesa_set_dac_width>},
    GameBinding{GameFn::vesa_get_mode_info, &game_function<&vesa_get_mode_info>},
    GameBinding{GameFn::select_bank_routine, &game_function<&select_bank_routine>},
    GameBinding{GameFn::select_bank_case_1, &game_function<&select_bank_case_1>},
    GameBinding{GameFn::select_bank_case_2, &game_function<&select_bank_case_2>},
    GameBinding{GameFn::select_bank_case_3, &game_function<&select_bank_case_3>},
    GameBinding{GameFn::select_bank_case_4, &game_function<&select_bank_case_4>},
    GameBinding{GameFn::select_bank_case_5, &game_function<&select_bank_case_5>},
    GameBinding{GameFn::select_bank_case_6, &game_function<&select_bank_case_6>},
    GameBinding{GameFn::select_bank_case_7, &game_function<&select_bank_case_7>},
    GameBinding{GameFn::select_bank_case_8, &game_function<&select_bank_case_8>},
    GameBinding{GameFn::select_bank_case_9, &game_function<&select_bank_case_9>},
    GameBinding{GameFn::select_bank_case_10, &game_function<&select_bank_case_10>},
    GameBinding{GameFn::select_bank_case_11, &game_function<&select_bank_case_11>},
    GameBinding{GameFn::select_bank_case_12, &game_function<&select_bank_case_12>},
    GameBinding{GameFn::select_bank_case_13, &game_function<&select_bank_case_13>},
    GameBinding{GameFn::select_bank_case_14, &game_function<&select_bank_case_14>},
    GameBinding{GameFn::select_bank_case_15, &game_function<&select_bank_case_15>},
    GameBinding{GameFn::select_bank_case_16, &game_function<&select_bank_case_16>},
    GameBinding{GameFn::select_bank_case_17, &game_function<&select_bank_case_17>},
    GameBinding{GameFn::return_one, &game_function<&return_one>},
    GameBinding{GameFn::bank_set_3cd_or20, &game_function<&bank_set_3cd_or20>},
    GameBinding{GameFn::bank_set_gr09, &game_function<&bank_set_gr09>},
    GameBinding{GameFn::bank_set_ext_b2, &game_function<&bank_set_ext_b2>},
    GameBinding{GameFn::bank_set_sr0e, &game_function<&bank_set_sr0e>},
    GameBinding{GameFn::bank_set_sr18, &game_function<&bank_set_sr18>},
    GameBinding{GameFn::bank_set_srf9, &game_function<&bank_set_srf9>},
    GameBinding{GameFn::bank_set_3cd, &game_function<&bank_set_3cd>},
    GameBinding{GameFn::bank_set_cr35, &game_function<&bank_set_cr35>},
    GameBinding{GameFn::bank_set_gr0d, &game_function<&bank_set_gr0d>},
    GameBinding{GameFn::bank_set_3d6, &game_function<&bank_set_3d6>},
    GameBinding{GameFn::bank_set_3de, &game_function<&bank_set_3de>},
    GameBinding{GameFn::bank_set_gr45, &game_function<&bank_set_gr45>},
    GameBinding{GameFn::bank_set_vesa, &game_function<&bank_set_vesa>},
    GameBinding{GameFn::lock_linear_region, &game_function<&lock_linear_region>},
    GameBinding{GameFn::unlock_linear_region, &game_function<&unlock_linear_region>},
    GameBinding{GameFn::lock_movie_code, &game_function<&lock_movie_code>},
    GameBinding{GameFn::unlock_movie_code, &game_function<&unlock_movie_code>},
    GameBinding{GameFn::video_config_load, &game_function<&video_config_load>},
    GameBinding{GameFn::video_config_release, &game_function<&video_config_release>},
    GameBinding{GameFn::stream_length, &game_function<&stream_length>},
    GameBinding{GameFn::print_requirements_and_exit,
                &game_function<&print_requirements_and_exit>},
    GameBinding{GameFn::filter_mode_list, &game_function<&filter_mode_list>},
    GameBinding{GameFn::video_lib_info, &game_function<&video_lib_info>},
    GameBinding{GameFn::video_lib_version_major, &game_function<&video_lib_version_major>},
    GameBinding{GameFn::video_lib_version_minor, &game_function<&video_lib_version_minor>},
    GameBinding{GameFn::video_lib_version_extra, &game_function<&video_lib_version_extra>},
};

}  // namespace

// The span refers to the array itself and copies nothing. That is valid because the array has
// static storage and lives as long as the program, and a caller need not free or keep anything.
// Being constexpr, the array is filled before any code runs, so this may be called even while
// another source file's globals are being set up. The span takes its length from the array, so a
// new entry needs no change here.
std::span<const GameBinding> video_library_bindings() { return kVideoLibraryBindings; }
