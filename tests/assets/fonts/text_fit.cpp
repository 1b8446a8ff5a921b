// Checks the shipped fonts against every text the game draws.
//
// The engine opens a font with TTF_OpenFont(file, size), measures a line with
// TTF_SizeUTF8 and centres it on its position, in content units (the screen is
// 512 x 384). This program does the same with the files in the resource folder,
// found through fontmap.json, and fails when a line would leave the screen (or
// the box it has to fit), or uses a character the face does not have.
//
// Usage: text_fit <resource folder> [sheet.bmp]
// With a second argument it also draws every line at its place, one screen per
// panel, into a BMP, so a person can look at them.

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kScreenW = 512;
constexpr double kScreenH = 384;

enum class Role { Item, Text };

struct Line {
    std::string screen;  // groups lines that are on screen together, for the sheet
    std::string text;
    Role role;
    double size;
    double x, y;          // centre
    double boxWidth = 0;  // > 0: the line must also fit a box this wide
    bool wrapped = false; // drawn wrapped at boxWidth, left-aligned in the box
};

// The big sentence word on the left of the choice game is drawn at one of three
// sizes, by word length; these are all the words and their sizes.
const std::vector<std::pair<double, std::vector<const char*>>> kItemWords = {
    {66, {"FLOWER", "SHOE", "CANDY", "PIG", "GUITAR", "CRAYON", "JEANS", "BIRD", "BALL", "CAT",
          "CARROT", "FROG", "APPLE", "HIPPO", "GRAPES", "TOMATO", "HAT", "WAGON", "BUS", "DUCK",
          "BANANA", "SUN", "BEAR", "BOOT", "PUPPY", "CAR", "SPIDER", "SHIRT", "BUNNY", "CLOUD",
          "SOCK", "SNAKE", "WAFFLE", "ROBOT", "DONUT", "TRAIN", "PIE", "CAKE", "MELON", "BABY",
          "COOKIE", "BADGE", "PILLOW", "GEM", "TOAST", "MAZE", "PIZZA", "PUZZLE"}},
    {64, {"PUMPKIN", "TRACTOR", "TOOTHBRUSH", "BALLOON", "LADYBUG", "COCONUT", "GLASSES",
          "MONSTER", "LOLLIPOP", "TORTILLA"}},
    {56, {"BACKPACK", "ELEPHANT", "XYLOPHONE"}},
};

// Colour and shape words: size, singular, and the plural the question shows
// ("" when the question keeps the singular).
struct CodeWord {
    double size;
    const char* word;
    const char* plural;
};
const std::vector<CodeWord> kCodeWords = {
    {70, "PINK", ""},       {70, "BLUE", ""},         {70, "ORANGE", ""},
    {70, "GREEN", ""},      {70, "PURPLE", ""},       {70, "RED", ""},
    {70, "YELLOW", ""},     {70, "BROWN", ""},        {70, "BLACK", ""},
    {70, "GRAY", ""},       {56, "SQUARE", ""},       {56, "CIRCLE", ""},
    {52, "TRIANGLE", "TRIANGLES"}, {48, "RECTANGLE", "RECTANGLES"},
    {56, "OVAL", ""},       {56, "STAR", ""},         {56, "HEART", ""},
    {54, "DIAMOND", "DIAMONDS"},   {52, "PENTAGON", "PENTAGONS"},
    {54, "OCTAGON", "OCTAGONS"},
};

const char* const kNumberWords[] = {"ONE", "TWO",   "THREE", "FOUR", "FIVE",
                                    "SIX", "SEVEN", "EIGHT", "NINE", "ZERO"};

std::string rateMessage(const std::string& appName) {
    return "Dear parents and teachers,\n\nTaking a few seconds to rate " + appName +
           " is very important to us. It allows us to continually improve the app and helps "
           "others make an informed decision.\n\nHow about telling us what you think?";
}

// Every line whose place does not depend on a font measurement.
std::vector<Line> fixedLines() {
    const Role T = Role::Text;
    std::vector<Line> lines = {
        // The sentence, left half of the screen (the picture is on the right).
        {"sentence", "This", T, 50, 140, 86},
        {"sentence", "These", T, 50, 140, 86},
        {"sentence", "Silly", T, 50, 140, 86},
        {"sentence", "Wenna", T, 50, 140, 86},
        {"sentence", "is", T, 50, 140, 187},
        {"sentence", "are", T, 50, 140, 187},
        {"sentence", "is a", T, 50, 140, 187},
        {"sentence", "is an", T, 50, 140, 187},
        {"sentence", "if you zintara!", T, 50, 142, 288.01},
        // The question.
        {"question", "What other", T, 50, 256, 96},
        {"question", "things can you see?", T, 50, 256, 202.1},
        {"question", "shapes can you see?", T, 50, 256, 202.1},
        {"question", "can you see?", T, 50, 256, 202.1},
        // Touch-as-many game: the intro in two steps, then the target word.
        {"whack", "When I say a color", T, 50, 256, 112.9},
        {"whack", "When I say a shape", T, 50, 256, 112.9},
        {"whack", "touch as many", T, 50, 256, 160},
        {"whack", "pick as many", T, 50, 256, 160},
        {"whack", "as you can!", T, 50, 256, 204.8},
        {"whack", "touch as many", T, 50, 256, 112.9},
        {"whack", "pick as many", T, 50, 256, 112.9},
        {"whack", "as you can!", T, 50, 256, 160},
        // The tally after a touch game.
        {"tally", "You touched", T, 50, 256, 123.9},
        {"tally", "You picked", T, 50, 256, 123.9},
        {"tally", "correct colors!", T, 50, 256, 256},
        {"tally", "correct shapes!", T, 50, 256, 256},
        {"tally", "Good job!", T, 50, 256, 192},
        // Parental gate, centred on (256, 192).
        {"gate", "PARENTS ONLY", T, 29, 256, 192 - 117},
        {"gate", "ENTER THE NUMBERS BELOW", T, 20, 256, 192 - 90.5},
        // Rate window: the message is wrapped inside a 280-wide box.
        {"rate", "Sure, I'll rate", T, 37, 256, 284},
        {"rate", "Sure, I'll rate", T, 37, 256, 287},
    };
    for (const char* name : {"Zintara Colors", "Zintara Shapes", "Zintara Colors & Shapes"}) {
        lines.push_back({"rate", rateMessage(name), T, 17, 260.5, 152, 280, true});
    }
    // The tally's count, and the gate's three digit fields.
    for (int n = 0; n < 100; ++n) lines.push_back({"tally", std::to_string(n), T, 512 / 5.2, 256, 192});
    for (double dx : {-50.0, 2.0, 54.0}) {
        for (char d = '0'; d <= '9'; ++d) lines.push_back({"gate", std::string(1, d), T, 30, 256 + dx, 192 - 18.5});
    }
    for (const auto& [size, words] : kItemWords) {
        for (const char* w : words) lines.push_back({"sentence", w, Role::Item, size, 140, 144.91});
    }
    for (const CodeWord& c : kCodeWords) {
        lines.push_back({"sentence", c.word, Role::Item, c.size, 140, 246});
        lines.push_back({"question", *c.plural ? c.plural : c.word, Role::Item, c.size, 256, 158.4});
        lines.push_back({"whack", c.word, Role::Item, c.size, 256, 65});
    }
    return lines;
}

struct FontCloser {
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
using FontPtr = std::unique_ptr<TTF_Font, FontCloser>;

class Fonts {
public:
    explicit Fonts(std::string dir) : dir_(std::move(dir)) {}
    bool setRole(Role role, const std::string& file) {
        files_[role] = dir_ + "/" + file;
        return std::ifstream(files_[role]).good();
    }
    // The engine hands TTF_OpenFont a whole point size.
    TTF_Font* get(Role role, double size) {
        int pt = static_cast<int>(std::lround(size));
        auto key = std::make_pair(role, pt);
        auto it = open_.find(key);
        if (it == open_.end()) {
            it = open_.emplace(key, FontPtr(TTF_OpenFont(files_[role].c_str(), pt))).first;
        }
        return it->second.get();
    }

private:
    std::string dir_;
    std::map<Role, std::string> files_;
    std::map<std::pair<Role, int>, FontPtr> open_;
};

// The characters of a UTF-8 line, to ask the face for each glyph.
std::vector<Uint32> codepoints(const std::string& s) {
    std::vector<Uint32> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        Uint32 cp = n == 1 ? c : c & (0x3F >> (n - 1));
        for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
        out.push_back(cp);
        i += n;
    }
    return out;
}

struct Box {
    double left, top, right, bottom;
};

std::string shown(const Line& l) {
    std::string t = l.text.substr(0, l.text.find('\n'));
    return (l.role == Role::Item ? "item " : "text ") + std::to_string(l.size).substr(0, 5) +
           " \"" + t + (t.size() < l.text.size() ? "...\"" : "\"");
}

// Measures a line as the engine lays it out: the box it covers on screen.
bool measure(Fonts& fonts, const Line& l, Box& box, std::string& why) {
    TTF_Font* font = fonts.get(l.role, l.size);
    if (!font) {
        why = std::string("cannot open the font: ") + TTF_GetError();
        return false;
    }
    int w = 0, h = 0;
    if (l.wrapped) {
        SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, l.text.c_str(), {255, 255, 255, 255},
                                                        static_cast<Uint32>(l.boxWidth));
        if (!s) {
            why = std::string("cannot render: ") + TTF_GetError();
            return false;
        }
        w = s->w;
        h = s->h;
        SDL_FreeSurface(s);
        // Left-aligned in its box: the box is what sits centred on the position.
        if (w > l.boxWidth) {
            why = "a word is wider than its " + std::to_string(int(l.boxWidth)) + "-wide box";
            return false;
        }
        w = static_cast<int>(l.boxWidth);
    } else if (TTF_SizeUTF8(font, l.text.c_str(), &w, &h) != 0) {
        why = std::string("cannot measure: ") + TTF_GetError();
        return false;
    }
    box = {l.x - w / 2.0, l.y - h / 2.0, l.x + w / 2.0, l.y + h / 2.0};
    return true;
}

std::vector<std::string> check(Fonts& fonts, const std::vector<Line>& lines) {
    std::vector<std::string> faults;
    for (const Line& l : lines) {
        Box b{};
        std::string why;
        TTF_Font* font = fonts.get(l.role, l.size);
        if (font) {
            for (Uint32 cp : codepoints(l.text)) {
                if (cp != '\n' && !TTF_GlyphIsProvided32(font, cp)) {
                    why = "the face has no glyph for U+" + std::to_string(cp);
                    break;
                }
            }
        }
        if (why.empty() && measure(fonts, l, b, why)) {
            char buf[160];
            if (b.left < 0 || b.right > kScreenW || b.top < 0 || b.bottom > kScreenH) {
                std::snprintf(buf, sizeof buf, "leaves the screen: x %.1f..%.1f, y %.1f..%.1f",
                              b.left, b.right, b.top, b.bottom);
                why = buf;
            } else if (!l.wrapped && l.boxWidth > 0 && b.right - b.left > l.boxWidth) {
                std::snprintf(buf, sizeof buf, "is %.0f wide, its line holds %.0f",
                              b.right - b.left, l.boxWidth);
                why = buf;
            }
        }
        if (!why.empty()) faults.push_back(l.screen + ": " + shown(l) + " " + why);
    }
    return faults;
}

// Lays each screen's lines over a panel of a sheet, for looking at.
void drawSheet(Fonts& fonts, const std::vector<Line>& lines, const char* path) {
    std::vector<std::string> screens;
    for (const Line& l : lines) {
        bool seen = false;
        for (auto& s : screens) seen = seen || s == l.screen;
        if (!seen) screens.push_back(l.screen);
    }
    const int cols = 3, pad = 8;
    int rows = (int(screens.size()) + cols - 1) / cols;
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(
        0, cols * (512 + pad) + pad, rows * (384 + pad) + pad, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(sheet, nullptr, SDL_MapRGB(sheet->format, 60, 60, 60));
    for (size_t i = 0; i < screens.size(); ++i) {
        int ox = pad + int(i % cols) * (512 + pad), oy = pad + int(i / cols) * (384 + pad);
        SDL_Rect panel{ox, oy, 512, 384};
        SDL_FillRect(sheet, &panel, SDL_MapRGB(sheet->format, 255, 250, 235));
        // On the sentence screen only the longest word of each kind is drawn, so
        // the panel stays readable.
        std::map<std::string, const Line*> slot;
        for (const Line& l : lines) {
            if (l.screen != screens[i]) continue;
            char key[64];
            std::snprintf(key, sizeof key, "%d %.0f %.0f", int(l.role), l.x, l.y);
            Box b{}, old{};
            std::string why;
            if (!measure(fonts, l, b, why)) continue;
            auto it = slot.find(key);
            if (it == slot.end() || (measure(fonts, *it->second, old, why) &&
                                     b.right - b.left > old.right - old.left)) {
                slot[key] = &l;
            }
        }
        for (const auto& [key, l] : slot) {
            TTF_Font* font = fonts.get(l->role, l->size);
            SDL_Color ink = l->role == Role::Item ? SDL_Color{123, 157, 41, 255}
                                                  : SDL_Color{86, 61, 45, 255};
            SDL_Surface* s = l->wrapped ? TTF_RenderUTF8_Blended_Wrapped(
                                              font, l->text.c_str(), ink, Uint32(l->boxWidth))
                                        : TTF_RenderUTF8_Blended(font, l->text.c_str(), ink);
            if (!s) continue;
            double w = l->wrapped ? l->boxWidth : s->w;
            SDL_Rect at{ox + int(std::lround(l->x - w / 2)), oy + int(std::lround(l->y - s->h / 2.0)),
                        0, 0};
            SDL_SetClipRect(sheet, &panel);
            SDL_BlitSurface(s, nullptr, sheet, &at);
            SDL_SetClipRect(sheet, nullptr);
            SDL_FreeSurface(s);
        }
    }
    SDL_SaveBMP(sheet, path);
    SDL_FreeSurface(sheet);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: text_fit <resource folder> [sheet.bmp]\n");
        return 2;
    }
    const std::string dir = argv[1];
    if (TTF_Init() != 0) {
        std::fprintf(stderr, "TTF_Init: %s\n", TTF_GetError());
        return 1;
    }

    // Every spelling the game asks for must be in the map, and the three
    // spellings of one font must open the same file.
    nlohmann::json map = nlohmann::json::parse(std::ifstream(dir + "/fontmap.json"), nullptr, false);
    if (!map.is_object()) {
        std::printf("FAIL fontmap.json is missing or not a JSON object\n");
        return 1;
    }
    const std::vector<std::pair<Role, std::vector<std::string>>> names = {
        {Role::Item, {"Chubby Cheeks", "Chubby", "Chubby.ttf"}},
        {Role::Text, {"Bimbo JVE", "Bimbo_JVE", "Bimbo_JVE.ttf"}},
    };
    Fonts fonts(dir);
    int failures = 0;
    for (const auto& [role, spellings] : names) {
        std::string file;
        for (const std::string& n : spellings) {
            auto it = map.find(n);
            if (it == map.end() || !it->is_string()) {
                std::printf("FAIL fontmap.json has no file for \"%s\"\n", n.c_str());
                ++failures;
                continue;
            }
            std::string f = it->get<std::string>();
            if (f.find('/') != std::string::npos) {
                std::printf("FAIL \"%s\" maps to \"%s\", not a file at the resource top\n",
                            n.c_str(), f.c_str());
                ++failures;
            } else if (file.empty()) {
                file = f;
            } else if (f != file) {
                std::printf("FAIL \"%s\" maps to %s, \"%s\" to %s\n", n.c_str(), f.c_str(),
                            spellings[0].c_str(), file.c_str());
                ++failures;
            }
        }
        if (!file.empty() && !fonts.setRole(role, file)) {
            std::printf("FAIL %s (for \"%s\") is not in the resource folder\n", file.c_str(),
                        spellings[0].c_str());
            ++failures;
        }
    }
    if (failures) return 1;

    std::vector<Line> lines = fixedLines();
    // The gate's number line: three number words, so the widest word three times.
    {
        std::string widest;
        int best = -1;
        for (const char* w : kNumberWords) {
            int ww = 0, hh = 0;
            TTF_SizeUTF8(fonts.get(Role::Text, 25), w, &ww, &hh);
            if (ww > best) best = ww, widest = w;
        }
        lines.push_back({"gate", widest + " " + widest + " " + widest, Role::Text, 25, 256,
                         192 - 61, 400});
        for (const char* w : kNumberWords) lines.push_back({"gate", w, Role::Text, 25, 256, 192 - 61});
    }

    std::vector<std::string> faults = check(fonts, lines);
    for (const std::string& f : faults) std::printf("FAIL %s\n", f.c_str());
    std::printf("%zu lines checked, %zu do not fit\n", lines.size(), faults.size());
    if (argc > 2) drawSheet(fonts, lines, argv[2]);
    return faults.empty() ? 0 : 1;
}
