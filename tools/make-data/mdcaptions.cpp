/*
 * Turns the English captions of the data set into the ones shown in the chosen language and
 * collects what goes wrong on the way. Translate checks the captions set with SetCaption first. It
 * then passes English and captions with no Latin letter through unchanged, looks the rest up in
 * the Russian table, and records any it cannot find. SetLanguage empties all three collections, so
 * main calls it before any part of the set is drawn. After drawing, main reads MissingCaptions and
 * OverflowingCaptions and counts each entry as a failure.
 */
#include "mdcaptions.h"

#include <algorithm>
#include <map>

namespace md {

namespace {

// Read by every Translate call; only SetLanguage changes it.
Language gLanguage = Language::kEnglish;

// A function-local static, built on first use. The set keeps each missing caption once, however
// often it is asked for, and reports them in sorted order.
std::set<std::string>& Missing() {
  static std::set<std::string> missing;
  return missing;
}

// Captions set with SetCaption, keyed by the English text; they win over the table in either
// language.
std::map<std::string, std::string>& Replaced() {
  static std::map<std::string, std::string> replaced;
  return replaced;
}

// A vector, so overflows are reported in the order they were met; each pair holds the text and a
// detail of how it failed to fit.
std::vector<std::pair<std::string, std::string>>& Overflows() {
  static std::vector<std::pair<std::string, std::string>> overflows;
  return overflows;
}

// English caption -> Russian caption (UTF-8; make-data draws with FreeType).
const std::map<std::string, std::string>& RussianTable() {
  // Keys must match the English caption exactly, including punctuation and runs of spaces, as in
  // "F1: help      Esc: menu". "800 x 600" maps to itself but still needs an entry: its 'x' is a
  // Latin letter, so Translate looks it up.
  static const std::map<std::string, std::string> table = {
      // logo, intro and the menu bar of the game scene
      {"Frelloon Voyage", "Путешествие фреллунок"},
      {"a bubbly adventure under the sea", "пузырьковые приключения под водой"},
      {"Pop the bubbles, help the turtle home!", "Лопайте фреллунки, верните черепашку домой!"},
      {"MENU", "МЕНЮ"},
      // buttons
      {"Start", "Начать"},
      {"Continue", "Продолжить"},
      {"New game", "Новая игра"},
      {"Options", "Настройки"},
      {"Help", "Помощь"},
      {"Top 10", "10 лучших"},
      {"Exit", "Выход"},
      {"OK", "ОК"},
      {"Cancel", "Отмена"},
      {"Back", "Назад"},
      {"Yes", "Да"},
      {"No", "Нет"},
      {"Skip", "Пропустить"},
      {"Next", "Далее"},
      {"Bonuses", "Бонусы"},
      {"Rules & bonuses", "Правила и бонусы"},
      {"Credits & bonuses", "Создатели и бонусы"},
      {"Clear", "Очистить"},
      {"Publish", "Опубликовать"},
      {"Try again", "Ещё раз"},
      {"Casual", "Спокойная"},
      {"Voyage", "Путешествие"},
      {"Main menu", "Главное меню"},
      // help
      {"How to play", "Как играть"},
      {"Aim with the mouse and click to shoot a bubble.", "Цельтесь мышью и щёлкайте, чтобы выстрелить."},
      {"Join three or more bubbles of one colour", "Соберите вместе три фреллунки одного цвета"},
      {"to pop them. Bubbles left hanging fall away.", "или больше, и они лопнут. Повисшие упадут."},
      {"Bounce shots off the walls to reach tricky spots.", "Отражайте выстрелы от стен, чтобы попасть куда нужно."},
      {"Clear the field to finish the level!", "Очистите поле, чтобы пройти уровень!"},
      {"F1: help      Esc: menu", "F1: помощь      Esc: меню"},
      {"Bonus bubbles", "Бонусные фреллунки"},
      {"Arrows: remove a line      x2: double score", "Стрелки: убирают ряд      x2: двойные очки"},
      {"Arrow tile: finish the level at once", "Плитка со стрелкой: уровень пройден сразу"},
      {"Dotted arc: show the shot's path", "Пунктирная дуга: показывает путь выстрела"},
      {"Clock bomb: goes off after a while", "Бомба с часами: взрывается через время"},
      {"Rainbow gem: destroy one colour", "Радужный камень: убирает один цвет"},
      {"Bomb trio: explode all the bombs", "Три бомбы: взрывают все бомбы"},
      {"Brush: repaint a group      Star: a super shot", "Кисть: перекрашивает группу      Звезда: супервыстрел"},
      {"Turtle: your friend lends a flipper", "Черепашка: подруга протянет ласт"},
      {"Credits", "Создатели"},
      {"Frelloon Voyage 1.2", "Путешествие фреллунок 1.2"},
      {"Design, code, pictures and music", "Замысел, программа, рисунки и музыка:"},
      {"made by the Frelloon crew.", "команда «Фреллун»."},
      {"Thanks for playing!", "Спасибо за игру!"},
      // history
      {"A long way home", "Долгий путь домой"},
      {"Pokko the turtle was napping on a lily pad", "Черепашка Покко дремала на листе кувшинки,"},
      {"when a big wave swept her far out to sea.", "когда большая волна унесла её далеко в море."},
      {"Now a crowd of bubbles blocks every lagoon", "Теперь толпы фреллунок загораживают лагуны"},
      {"between Pokko and her home reef.", "между Покко и её родным рифом."},
      {"Will you help?", "Вы поможете?"},
      {"Pop the bubbles lagoon by lagoon", "Лопайте фреллунки, лагуну за лагуной,"},
      {"and swim with Pokko across the map.", "и плывите с Покко по карте."},
      {"Collect the bonuses and watch out", "Собирайте бонусы и остерегайтесь"},
      {"for the rocks. Good luck, sailor!", "камней. Удачи, мореход!"},
      // the end of a game
      {"You made it!", "Вы справились!"},
      {"Every lagoon is clear and Pokko", "Все лагуны свободны, и Покко"},
      {"is safely home on her reef.", "благополучно вернулась на свой риф."},
      {"Thank you, friend!", "Спасибо, друг!"},
      {"Voyage over", "Путешествие окончено"},
      {"The bubbles won this time,", "На этот раз победили фреллунки,"},
      {"but Pokko is ready for another try.", "но Покко готова попробовать ещё раз."},
      {"Shall we sail again?", "Поплывём снова?"},
      {"Game over", "Игра закончена"},
      {"The field filled up this time.", "На этот раз поле заполнилось."},
      {"Take a breath and have another go!", "Переведите дух и попробуйте снова!"},
      // bonus hint pages
      {"Remove line", "Убрать ряд"},
      {"Double score", "Двойные очки"},
      {"Finish level", "Конец уровня"},
      {"Show path", "Показать путь"},
      {"Timer bomb", "Бомба с часами"},
      {"Destroy colour", "Убрать цвет"},
      {"Explode bombs", "Взрыв бомб"},
      {"Repaint", "Перекраска"},
      {"Turtle friend", "Подруга черепашка"},
      {"Superstar", "Суперзвезда"},
      {"Rocks", "Камни"},
      {"Rainbow bubble", "Радужная фреллунка"},
      {"Hit the arrows bubble and the top", "Попадите в фреллунку со стрелками,"},
      {"line of the field is swept away.", "и верхний ряд поля исчезнет."},
      {"Pop it to double the points of", "Лопните её, и очки за следующие"},
      {"your next shots.", "выстрелы удвоятся."},
      {"The arrow tile finishes the level", "Плитка со стрелкой сразу завершает"},
      {"at once. Grab it!", "уровень. Не упустите её!"},
      {"Shows the path of your shots", "Показывает путь ваших выстрелов"},
      {"for a few turns.", "на несколько ходов."},
      {"The clock bomb ticks... and pops", "Бомба с часами тикает... и взрывает"},
      {"everything around it!", "всё вокруг!"},
      {"The rainbow gem takes every bubble", "Радужный камень убирает с поля"},
      {"of one colour off the field.", "все фреллунки одного цвета."},
      {"Sets off every bomb on the field", "Взрывает все бомбы на поле"},
      {"in one big splash.", "одним большим всплеском."},
      {"The brush repaints a group in", "Кисть перекрашивает группу"},
      {"the colour of your shot.", "в цвет вашего выстрела."},
      {"Pokko lends a flipper and", "Покко протягивает ласт"},
      {"clears bubbles for you.", "и убирает фреллунки за вас."},
      {"The superstar flies through every", "Суперзвезда пролетает сквозь все"},
      {"bubble on its way.", "фреллунки на своём пути."},
      {"Rocks do not pop. Knock away", "Камни не лопаются. Сбейте"},
      {"the bubbles they hang from.", "фреллунки, на которых они держатся."},
      {"The white bubble matches", "Белая фреллунка подходит"},
      {"any colour.", "к любому цвету."},
      {"Don't show hints", "Не показывать подсказки"},
      // hi-scores
      {"New high score!", "Новый рекорд!"},
      {"Score", "Очки"},
      {"Name", "Имя"},
      // options
      {"Music", "Музыка"},
      {"Sound", "Звук"},
      {"800 x 600", "800 x 600"},
      {"1024 x 768", "1024 x 768"},
      {"Show bonus hints", "Подсказки о бонусах"},
      {"Full screen", "Во весь экран"},
      // level map
      {"Voyage map", "Карта путешествия"},
      // dialogs
      {"Choose your game", "Выберите игру"},
      {"Casual: relax and clear the field at your pace.", "Спокойная: очищайте поле в своём темпе."},
      {"Voyage: race the tide across the map!", "Путешествие: обгоните прилив на карте!"},
      {"Welcome back!", "С возвращением!"},
      {"Continue the saved game?", "Продолжить сохранённую игру?"},
      {"Leaving so soon?", "Уже уходите?"},
      {"Do you really want to quit?", "Вы действительно хотите выйти?"},
      {"Quick tips", "Короткие советы"},
      {"Aim with the mouse, click to shoot.", "Цельтесь мышью, щёлкайте для выстрела."},
      {"Three of a colour pop together.", "Три фреллунки одного цвета лопаются вместе."},
      {"Bounce off the walls for trick shots!", "Отражайте выстрелы от стен для хитрых ударов!"},
  };
  return table;
}

// Only ASCII A-Z and a-z count. "1024 x 768" has one, while "100" or "+" has none and is returned
// untranslated without a table lookup.
bool HasLatinLetter(const std::string& text) {
  for (char c : text)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  return false;
}

}  // namespace

// Clears set captions too, so a SetCaption made before this call is lost.
void SetLanguage(Language language) {
  gLanguage = language;
  Replaced().clear();
  Missing().clear();
  Overflows().clear();
}

Language CurrentLanguage() { return gLanguage; }

// An unknown code leaves *out unchanged and returns false; main treats that as a wrong command
// line.
bool ParseLanguage(const std::string& code, Language* out) {
  if (code == "en") *out = Language::kEnglish;
  else if (code == "ru") *out = Language::kRussian;
  else return false;
  return true;
}

// In Russian, Translate("Start") returns "Начать". A caption absent from the table is recorded as
// missing and returned in English, so drawing goes on and the run fails only when main reports the
// list.
std::string Translate(const std::string& english) {
  auto replaced = Replaced().find(english);
  if (replaced != Replaced().end()) return replaced->second;
  // English needs no table, and a caption without Latin letters, such as a bare number, reads the
  // same in both languages.
  if (gLanguage == Language::kEnglish || !HasLatinLetter(english)) return english;
  auto it = RussianTable().find(english);
  if (it != RussianTable().end()) return it->second;
  Missing().insert(english);
  return english;
}

const std::set<std::string>& MissingCaptions() { return Missing(); }

// A later call for the same English text replaces the earlier one; the shown text is returned as
// given, with no table lookup.
void SetCaption(const std::string& english, const std::string& shown) { Replaced()[english] = shown; }

void NoteOverflow(const std::string& text, const std::string& detail) {
  // A picture drawn in several looks meets the same text in the same box
  // more than once: it is told once.
  const std::pair<std::string, std::string> overflow(text, detail);
  // A linear search over all notes so far. Two notes count as the same only when both text and
  // detail match, so one text overflowing in two ways is kept twice.
  if (std::find(Overflows().begin(), Overflows().end(), overflow) == Overflows().end()) Overflows().push_back(overflow);
}

const std::vector<std::pair<std::string, std::string>>& OverflowingCaptions() { return Overflows(); }

}  // namespace md
