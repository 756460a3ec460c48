/*
 * Supplies fixed sample inputs for the conversation parsers, with CRLF line ends in both files.
 */
#include "tests/game/support/conversation_texts.h"

std::string sample_text_block() {
  return "7\r\n30\r\nANN, Hello there\r\nBob, Hi\r\n~\r\nAnn, Second ann\r\n#\r\n"
         "012\r\n45\r\nBob,  Whole\r\n#\r\n"
         "13\r\n5\r\nCid, Third\r\n~\r\nAnn, From thirteen\r\n#\r\n"
         "END\r\n";
}

std::string sample_text_box_file() {
  // The literal is split after \x1A because a directly following 3 would be read as another hex
  // digit of the escape.
  return "# boxes of the hall\r\n\r\n"
         "3 10 20 100 50 258 first@One\r\nTwo@\r\n"
         "4 0 0 5 5 1 @Other@\r\n"
         "3 30 40 10 10 2 @Last@\r\n"
         "5 1 2 3 4 1 @@\r\n"
         "\x1A"
         "3 0 0 1 1 1 @After the end@\r\n";
}

std::vector<std::string> sample_conversation_commands() {
  return {"1|Hello", "Hello", "~5", "^3", "@12,34,2", "@34,?3", "!", "!0", "1@12,3 4"};
}
