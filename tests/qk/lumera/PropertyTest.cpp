/*
 * These tests follow a property from its declaration to access by path. They start with iteration,
 * look-up and typed accessors on a single widget, go on to links that forward a composite's
 * property to an inner widget, and end with reads and writes that name the widget by a dotted
 * path. Look-up yields a property together with its holder, and accessors must be bound to that
 * holder before use. Error texts are compared word for word in many places, so a change of wording
 * in the library shows up here.
 */
#include "qk/lumera/Property.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PropertyFakes.hpp"
#include "WidgetFakes.hpp"
#include "qk/lumera/WidgetProp.hpp"
#include "support/lumera/PropertyNames.hpp"

namespace qk::lumera::test {
namespace {

TEST(Property, BaseWidgetHasNoneAndSubclassesListTheBaseFirst) {
    Dummy plain;
    int calls = 0;
    // The visitor answers non-zero, so a single visited property would change both the result and
    // the counter.
    EXPECT_EQ(plain.iterProperties([&](const Property&) { return ++calls; }), 0);
    EXPECT_EQ(calls, 0);

    InvertedProbe w;
    const auto names = propertyNames(w);
    // Probe's whole list plus the one property the subclass adds; first and last name together
    // show that the base comes first.
    ASSERT_EQ(names.size(), Probe::properties().size() + 1);
    EXPECT_EQ(names.front(), "s");
    EXPECT_EQ(names.back(), "extra");
}

TEST(Property, IterationStopsAtTheFirstNonZeroAnswer) {
    Probe w;
    std::vector<std::string> seen;
    const int r = w.iterProperties([&](const Property& p) {
        seen.push_back(p.name);
        // The third property answers 7, so "i32" and everything after it must stay unvisited and 7
        // must come back as the result.
        return p.name == "s32" ? 7 : 0;
    });
    EXPECT_EQ(r, 7);
    EXPECT_EQ(seen, (std::vector<std::string>{"s", "s16", "s32"}));
}

TEST(Property, FindByExactAndDottedName) {
    Box outer;
    Probe inner;
    outer.registerSub("inner", &inner);
    const Property* p = nullptr;
    IPropertySupport* holder = nullptr;

    // The part before the dot selects the registered sub-widget, so the holder is the inner widget
    // and the property's own name has no prefix.
    ASSERT_TRUE(outer.findProperty("inner.i32", p, holder));
    EXPECT_EQ(p->name, "i32");
    EXPECT_EQ(holder, &inner);
    EXPECT_TRUE(p->type == PropertyType::of<std::int32_t>());

    // "this" as the first part stands for the widget the search starts from.
    ASSERT_TRUE(inner.findProperty("this.flag", p, holder));
    EXPECT_EQ(holder, &inner);

    // Case matters; missing parts answer false and leave the outputs alone.
    p = nullptr;
    // Both still hold results from the look-ups above; without the reset, untouched outputs could
    // not be told from old ones.
    holder = nullptr;
    // A bare "i32" fails too: the property belongs to the inner widget, and outer does not search
    // its sub-widgets without a path.
    for (const char* name : {"I32", "inner.nothing", "missing.i32", "i32", ""}) {
        EXPECT_FALSE(outer.findProperty(name, p, holder)) << name;
        EXPECT_EQ(p, nullptr);
        EXPECT_EQ(holder, nullptr);
    }
}

TEST(Property, TypedAccessChecksTheType) {
    Probe w;
    const Property* p = nullptr;
    IPropertySupport* holder = nullptr;
    ASSERT_TRUE(w.findProperty("i32", p, holder));
    // Binding and calling are two steps: boundSetter returns a callable for this holder, which
    // then takes the value.
    p->boundSetter<std::int32_t> (*holder)(42);
    EXPECT_EQ(p->boundGetter<std::int32_t>(*holder)(), 42);
    try {
        // The result is never called, so the error has to come from binding itself.
        p->boundGetter<bool>(*holder);
        FAIL() << "no error";
    } catch (const PropertyException& e) {
        EXPECT_EQ(e.message(), "Proprty 'i32' is a int32, not a bool");
    }
    // Classes' own types print readably too.
    ASSERT_TRUE(w.findProperty("items", p, holder));
    // Only a fragment is compared, because the full spelling of a vector's type differs between
    // standard libraries.
    EXPECT_NE(p->type.name().find("vector"), std::string::npos) << p->type.name();
}

TEST(Property, ReadOnlyHasNoSetter) {
    Probe w;
    w.i32 = 5;
    const Property* p = nullptr;
    IPropertySupport* holder = nullptr;
    ASSERT_TRUE(w.findProperty("count", p, holder));
    EXPECT_TRUE(p->readOnly);
    // Read-only shows in two ways, the flag and the empty setter, and asking for a bound setter
    // throws even though the type matches.
    EXPECT_FALSE(p->setter);
    EXPECT_EQ(p->boundGetter<std::int32_t>(*holder)(), 5);
    EXPECT_THROW(p->boundSetter<std::int32_t>(*holder), PropertyException);
}

TEST(Property, AccessorsOnTheWrongHolderRaise) {
    Probe w;
    Dummy other;
    const Property* p = nullptr;
    IPropertySupport* holder = nullptr;
    ASSERT_TRUE(w.findProperty("s", p, holder));
    // The value type is right, so the mismatch between a Dummy and the Probe accessor is the only
    // reason to throw.
    EXPECT_THROW(p->boundGetter<std::string>(other), PropertyException);
}

TEST(Property, SubclassOverrideOfTheGetterRuns) {
    InvertedProbe w;
    w.b = false;
    // b is false and the override inverts it, so the property reads true. Writing true goes
    // through the inherited setter and stores b as given, after which the read gives false.
    EXPECT_TRUE(getPropertyByName<bool>(w, "flag"));
    setPropertyByName<bool>(w, "flag", true);
    EXPECT_TRUE(w.b);
    EXPECT_FALSE(getPropertyByName<bool>(w, "flag"));
}

TEST(Property, DuplicateNamesInOneListAreRefused) {
    PropertyList l;
    l.add(readOnlyProperty<int, Probe>("a", [](Probe&) { return 1; }));
    EXPECT_THROW(l.add(readOnlyProperty<int, Probe>("a", [](Probe&) { return 2; })),
                 PropertyException);
    // The refused entry must not stay in the list, so the size is still 1 after the throw.
    EXPECT_EQ(l.size(), 1u);
}

// Linking ---------------------------------------------------------------------------------

struct LinkFixture : ::testing::Test {
    // Built anew for each test, so every test starts with nothing linked.
    Composite outer;
    Probe inner;
};

TEST_F(LinkFixture, LinkedPropertyReadsAndWritesThroughTheInnerOne) {
    outer.linkProperty("clicked", inner, "flag");
    // Set after linking, which shows that the link reads the inner widget at each access and does
    // not keep a value from link time.
    inner.b = true;
    EXPECT_TRUE(getPropertyByName<bool>(outer, "clicked"));
    EXPECT_TRUE(outer.clicked());
    setPropertyByName<bool>(outer, "clicked", false);
    EXPECT_FALSE(inner.b);
}

TEST_F(LinkFixture, ReadOnlyLinkBindsOnlyTheGetter) {
    outer.linkProperty("total", inner, "i32");
    inner.i32 = 9;
    EXPECT_EQ(getPropertyByName<std::int32_t>(outer, "total"), 9);
    EXPECT_TRUE(outer.totalLink.linked());
    // "i32" itself is writable, but "total" is declared read-only, so the link takes no setter.
    EXPECT_FALSE(outer.totalLink.setter);
    try {
        setPropertyByName<std::int32_t>(outer, "total", 1);
        FAIL() << "no error";
    } catch (const PropertyException& e) {
        EXPECT_EQ(e.message(), "Proprty 'total' is read-only");
    }
    // A read-only link may read a read-only inner property.
    outer.linkProperty("total", inner, "count");
    // Linking a second time is accepted. "count" reads the same i32, hence 9 again.
    EXPECT_EQ(getPropertyByName<std::int32_t>(outer, "total"), 9);
}

TEST_F(LinkFixture, LinkThroughADottedPathOfTheOtherSide) {
    Box holder;
    holder.registerSub("button", &inner);
    // The path is resolved from the holder: "button" finds the inner widget, then "flag" the
    // property on it.
    outer.linkProperty("clicked", holder, "button.flag");
    inner.b = true;
    EXPECT_TRUE(outer.clicked());
}

TEST_F(LinkFixture, LinkingAPlainPropertyChangesNothing) {
    Probe second;
    // "flag" has no link behind it, so the call raises nothing and the property keeps reading
    // inner.b, which is still false.
    inner.linkProperty("flag", second, "flag");
    second.b = true;
    EXPECT_FALSE(getPropertyByName<bool>(inner, "flag"));
}

TEST_F(LinkFixture, UnlinkedPropertyRaisesNamingItAndItsHolder) {
    const char* read = "Property 'clicked' of a qk.lumera.test.Composite is not linked to anything";
    const char* write =
        "Property 'clicked' of a qk.lumera.test.Composite is not linked for writing";
    const char* heldWrite =
        "Property 'held' of a qk.lumera.test.Composite is not linked for writing";
    struct Case {
        const char* what;
        std::function<void()> use;
        const char* message;
    };
    // Nothing is ever linked here, so the cases are independent of their order. Access by name,
    // through the widget's own methods and from a configuration must all end in the same message.
    const Case cases[] = {
        {"read by name", [&] { getPropertyByName<bool>(outer, "clicked"); }, read},
        {"written by name", [&] { setPropertyByName<bool>(outer, "clicked", true); }, write},
        {"read by its getter", [&] { (void)outer.clicked(); }, read},
        {"written by its setter", [&] { outer.clicked(true); }, write},
        {"from a configuration",
         [&] {
             assignProperty(outer, PropAssign{"clicked", Value::makeBool(true)});
         },
         write},
        // A state that reads false unlinked still refuses writes.
        {"state written", [&] { setPropertyByName<bool>(outer, "held", true); }, heldWrite},
    };
    for (const Case& c : cases) {
        try {
            c.use();
            // ADD_FAILURE lets the loop go on to the remaining cases, where FAIL would leave the
            // test at once.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const PropertyException& e) {
            EXPECT_EQ(e.message(), c.message) << c.what;
        }
    }
}

TEST_F(LinkFixture, StatePropertyReadsFalseUntilLinked) {
    EXPECT_FALSE(getPropertyByName<bool>(outer, "pressed"));
    EXPECT_FALSE(outer.pressed());
    EXPECT_FALSE(getPropertyByName<bool>(outer, "held"));
    inner.b = true;
    // "ready" reads b, so the state turns true once linked. The property stays read-only even
    // then, as the last check shows.
    outer.linkProperty("pressed", inner, "ready");
    EXPECT_TRUE(getPropertyByName<bool>(outer, "pressed"));
    EXPECT_TRUE(outer.pressed());
    EXPECT_THROW(setPropertyByName<bool>(outer, "pressed", false), PropertyException);
}

TEST_F(LinkFixture, RefusedLinksNameTheProblemAndBindNothing) {
    struct Case {
        const char* name;
        const char* otherName;
        const char* message;
    };
    // One case for each reason to refuse: unknown on the outer side, unknown on the inner side,
    // different types, and a writable property aimed at a read-only one.
    const Case cases[] = {
        {"nothing", "flag", "'nothing'"},
        {"clicked", "nothing", "'nothing'"},
        {"clicked", "i32", "is a bool but 'i32' is a int32"},
        {"clicked", "ready", "'clicked' is writable but 'ready' is read-only"},
    };
    for (const Case& c : cases) {
        try {
            outer.linkProperty(c.name, inner, c.otherName);
            ADD_FAILURE() << c.name << " -> " << c.otherName;
        } catch (const LumeraException& e) {
            EXPECT_NE(e.message().find(c.message), std::string::npos) << e.message();
        }
        // In the last case a getter could have been bound, but a link is made whole or not at all,
        // so the getter must be empty too.
        EXPECT_FALSE(outer.clickedLink.getter) << c.name << " -> " << c.otherName;
    }
}

// Typed access by name and path ------------------------------------------------------------

TEST(PropertyAccess, ErrorsByName) {
    Probe w;
    struct Case {
        bool write;
        const char* name;
        const char* message;
    };
    // Writing a bool to "count" breaks two rules, wrong type and read-only. The type error is the
    // one expected, so the type is checked first.
    const Case cases[] = {
        {false, "nope", "Unable to find property 'nope' in a qk.lumera.test.Probe"},
        {true, "nope", "Unable to find property 'nope' in a qk.lumera.test.Probe"},
        {false, "i32", "Proprty 'i32' is a int32, not a bool"},
        {true, "i32", "Proprty 'i32' is a int32, not a bool"},
        {true, "count", "Proprty 'count' is a int32, not a bool"},
    };
    for (const Case& c : cases) {
        try {
            if (c.write)
                setPropertyByName<bool>(w, c.name, true);
            else
                getPropertyByName<bool>(w, c.name);
            ADD_FAILURE() << c.name;
        } catch (const PropertyException& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    try {
        // With the matching type the read-only error comes through.
        setPropertyByName<std::int32_t>(w, "count", 1);
        ADD_FAILURE();
    } catch (const PropertyException& e) {
        EXPECT_EQ(e.message(), "Proprty 'count' is read-only");
    }
}

TEST(PropertyAccess, PathSplitsAtTheLastDot) {
    EXPECT_EQ(splitPropertyPath("main.frame.closeClicked"),
              (std::pair<std::string_view, std::string_view>{"main.frame", "closeClicked"}));
    // An empty widget part is accepted when splitting; only a name without any dot is refused.
    EXPECT_EQ(splitPropertyPath(".x"), (std::pair<std::string_view, std::string_view>{"", "x"}));
    try {
        splitPropertyPath("showCursor");
        FAIL() << "no error";
    } catch (const PropertyException& e) {
        EXPECT_EQ(e.message(), "'showCursor' is not a valid property");
    }
}

// A stand-in for the widget tree's look-up: named widgets under a root, by dotted path.
struct PathFixture : ::testing::Test {
    Box main;
    Composite frame;
    Probe button;
    // Every path the locator receives, in order, including those it cannot resolve.
    std::vector<std::string> asked;

    PathFixture() {
        main.registerSub("frame", &frame);
        frame.registerSub("button", &button);
        // Makes a write to main.frame.clicked end in the button's b.
        frame.linkProperty("clicked", button, "flag");
    }

    // The returned function refers to this fixture, so it must not outlive it.
    WidgetLocator locator() {
        return [this](std::string_view path) -> IWidget* {
            asked.emplace_back(path);
            // substr shortens its count to what is there, so paths under five characters are fine.
            // "main.frame.button" passes and loses its first five characters, leaving
            // "frame.button" to look up under main; "main" alone gives an empty path.
            if (path.substr(0, 5) != "main." && path != "main") return nullptr;
            return main.getSub(path.size() > 5 ? path.substr(5) : std::string_view());
        };
    }
};

TEST_F(PathFixture, ReadsAndWritesTheWidgetBeforeTheLastDot) {
    button.b = true;
    EXPECT_TRUE(getPropertyAtPath<bool>("main.frame.clicked", locator()));
    setPropertyAtPath<bool>("main.frame.clicked", false, locator());
    EXPECT_FALSE(button.b);
    setPropertyAtPath<std::string>("main.frame.button.s", "x", locator());
    EXPECT_EQ(button.s, "x");
    // One request per access, each with the property name cut off. The third path has four parts,
    // so its widget is the first three.
    EXPECT_EQ(asked, (std::vector<std::string>{"main.frame", "main.frame", "main.frame.button"}));
}

TEST_F(PathFixture, MissingWidgetOrPropertyRaises) {
    struct Case {
        bool write;
        const char* path;
        const char* message;
    };
    // Writes pass an int32, which matches "count", so the last case gets past the type check and
    // reports read-only. "clicked" has no dot and fails at the split.
    const Case cases[] = {
        {false, "main.nothing.clicked", "getProperty: could not locate widget 'main.nothing'"},
        {true, "main.nothing.clicked", "getProperty: could not locate widget 'main.nothing'"},
        {false, "clicked", "'clicked' is not a valid property"},
        {false, "main.frame.closed",
         "Unable to find property 'closed' in a qk.lumera.test.Composite"},
        {true, "main.frame.button.count", "Proprty 'count' is read-only"},
    };
    for (const Case& c : cases) {
        try {
            if (c.write)
                setPropertyAtPath<std::int32_t>(c.path, 1, locator());
            else
                getPropertyAtPath<bool>(c.path, locator());
            ADD_FAILURE() << c.path;
        } catch (const LumeraException& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

}  // namespace
}  // namespace qk::lumera::test
