/*
 * Checks how a chain of icon providers asks its members, reports readiness, passes on discards and
 * relays change notices. Each fake writes its calls into one list under a name of one or more
 * letters p, so the list shows both the order and the point where the chain stopped asking. The
 * chain owns the fakes, while the test keeps plain pointers to raise changes from them.
 */
#include "icons/providers/application_icon_providing.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

struct FakeProvider final : ApplicationIconProviding {
    FakeProvider(bool settled, bool hasIcon, std::vector<std::string>& calls, std::string name)
        : settled(settled), hasIcon(hasIcon), calls(calls), name(std::move(name)) {}

    std::optional<ProvidedApplicationIcon> icon(const ApplicationIconRequest&) override {
        calls.push_back(name + ".icon");
        if (!hasIcon) {
            return std::nullopt;
        }
        // The length of the name goes into the identity, so the icon tells who made it: "p" gives
        // 1 and "pp" gives 2.
        return ProvidedApplicationIcon{Image::empty({1, 1}), ApplicationIconCacheIdentity::process(1, name.size())};
    }
    bool isIconSettled(const ApplicationIconRequest&) override {
        calls.push_back(name + ".settled");
        return settled;
    }
    void discardIcon(const ApplicationIconRequest&) override { calls.push_back(name + ".discard"); }
    void discardAllIcons() override { calls.push_back(name + ".discardAll"); }

    bool settled;
    bool hasIcon;
    std::vector<std::string>& calls;
    std::string name;
};

// The call list is declared before the chain, so it outlives the providers that hold a reference
// to it. Those references point into this object, so it must stay where it was built.
struct Chain {
    Chain(std::vector<std::pair<bool, bool>> providers) {
        std::vector<std::unique_ptr<ApplicationIconProviding>> list;
        for (std::size_t index = 0; index < providers.size(); ++index) {
            auto provider = std::make_unique<FakeProvider>(providers[index].first, providers[index].second, calls,
                                                           std::string(index + 1, 'p'));
            // The pointer is taken before the provider is moved into the list. It stays valid
            // because moving a unique_ptr does not move the object it owns.
            fakes.push_back(provider.get());
            list.push_back(std::move(provider));
        }
        chain = std::make_unique<ZelmarVekApplicationIconProvider>(std::move(list));
    }
    std::vector<std::string> calls;
    std::vector<FakeProvider*> fakes;
    std::unique_ptr<ZelmarVekApplicationIconProvider> chain;
};

TEST(ApplicationIconChainTest, ReadinessCoversTheProvidersUpToTheOneThatAnswers) {
    struct Case {
        std::string name;
        std::vector<std::pair<bool, bool>> providers; // settled, has an icon
        bool settled;
        // Counted from one, to match the name length that the fake puts into its identity.
        std::optional<std::uint64_t> answeredBy;
        std::vector<std::string> calls;
    };
    // The chain is settled when each provider up to the first one with an icon is settled. In the
    // second row the unsettled second provider is never asked, so the result is true. In the third
    // the first provider is still loading and might yet answer, so the result is false although
    // the second has an icon.
    const std::vector<Case> cases{
        {"no providers", {}, true, std::nullopt, {}},
        {"the first answers", {{true, true}, {false, true}}, true, 1, {"p.settled", "p.icon"}},
        {"the first is loading, the second answers",
         {{false, false}, {true, true}},
         false,
         2,
         {"p.settled", "p.icon", "pp.settled", "pp.icon"}},
        {"neither answers, both settled",
         {{true, false}, {true, false}},
         true,
         std::nullopt,
         {"p.settled", "p.icon", "pp.settled", "pp.icon"}},
        {"neither answers, the second loads",
         {{true, false}, {false, false}},
         false,
         std::nullopt,
         {"p.settled", "p.icon", "pp.settled", "pp.icon"}},
    };
    for (const Case& c : cases) {
        Chain chain(c.providers);
        EXPECT_EQ(chain.chain->isIconSettled({}), c.settled) << c.name;
        // Compared before icon() is called below, which would add its own entries to the same
        // list.
        EXPECT_EQ(chain.calls, c.calls) << c.name;
        const std::optional<ProvidedApplicationIcon> icon = chain.chain->icon({});
        ASSERT_EQ(icon.has_value(), c.answeredBy.has_value()) << c.name;
        if (icon) {
            EXPECT_EQ(icon->cacheIdentity, ApplicationIconCacheIdentity::process(1, *c.answeredBy)) << c.name;
        }
    }
}

TEST(ApplicationIconChainTest, DiscardsReachEveryProvider) {
    Chain chain({{true, true}, {true, false}});
    chain.chain->discardIcon({});
    chain.chain->discardAllIcons();
    // A discard does not stop at the first provider with an icon, as a lookup does: here the first
    // one has an icon and the second is still reached.
    EXPECT_EQ(chain.calls, (std::vector<std::string>{"p.discard", "pp.discard", "p.discardAll", "pp.discardAll"}));
}

TEST(ApplicationIconChainTest, ChangesAreRelayedToTheCurrentOwnerOrDropped) {
    Chain chain({{true, false}, {true, false}});
    std::vector<std::optional<ApplicationIconCacheIdentity>> heard;
    // Nobody listens to the chain yet, so this change must be dropped without failing and must not
    // be delivered later.
    chain.fakes[1]->iconDidChange(ApplicationIconCacheIdentity::process(3, 4));
    chain.chain->iconDidChange = [&heard](const std::optional<ApplicationIconCacheIdentity>& identity) {
        heard.push_back(identity);
    };
    chain.fakes[1]->iconDidChange(ApplicationIconCacheIdentity::process(5, 6));
    chain.fakes[0]->iconDidChange(std::nullopt);
    // After the listener is removed, the next change is dropped again, so two entries are expected
    // from four changes.
    chain.chain->iconDidChange = nullptr;
    chain.fakes[0]->iconDidChange(std::nullopt);
    EXPECT_EQ(heard, (std::vector<std::optional<ApplicationIconCacheIdentity>>{
                         ApplicationIconCacheIdentity::process(5, 6), std::nullopt}));
}

} // namespace
} // namespace zelmar
