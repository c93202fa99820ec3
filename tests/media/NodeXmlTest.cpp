/*
 * Checks the readers that turn XML elements into node data: numbers, positions, keyframes, meshes,
 * animations and prototypes. A test parses a short text and hands the element to one reader, which
 * fills an object passed in or returns a new one, null if a keyframe is not valid. Objects passed
 * in usually start with values of their own, because what the XML leaves out should stay as it
 * was. Relative values are taken from a width of 800 and a height of 600.
 */
#include "media/NodeXml.h"
#include "support/XmlText.h"

#include <gtest/gtest.h>

namespace {

TEST(NodeXml, RelativeValues)
{
    struct Case {
        const char* text;
        float expected;
    };
    // A leading percent sign makes the number a fraction of the whole, cut to a whole number:
    // 0.333 * 800 = 266.4 gives 266. Without it the number is kept as written, fraction included.
    // A percent sign at the end means nothing, and text without a number gives 0.
    const Case cases[] = {
        { "", 0 },
        { "%0.5", 400 },
        { "%1", 800 },
        { "%-0.25", -200 },
        { "%0.333", 266 },
        { "12.7", 12.7f },
        { "50%", 50 },
        { "abc", 0 },
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ParseRelativeValue(c.text, 800), c.expected) << c.text;
}

TEST(NodeXml, PositionsPointsAndVectors)
{
    struct Case {
        const char* xml;
        Vector3 expected;
    };
    // The rel elements add half the screen times their value: x is 400 + 400 = 800, and y is 10 -
    // 300 = -290. Coordinates that are absent keep the 1, 2, 3 set before the call.
    const Case positions[] = {
        { "<p/>", Vector3(1, 2, 3) },
        { "<p><x>%0.5</x><hrel>1</hrel></p>", Vector3(800, 2, 3) },
        { "<p><y>10</y><vrel>-1</vrel><z>4</z></p>", Vector3(1, -290, 4) },
        { "<p><x>5</x><y>%0.5</y></p>", Vector3(5, 300, 3) },
    };
    for (const Case& c : positions) {
        Vector3 v(1, 2, 3);
        ParsePosition(*ParseXmlText(c.xml), v);
        EXPECT_EQ(v, c.expected) << c.xml;
        // The same XML read as a point must give the same x and y; a z element is passed over.
        Vector2 point(1, 2);
        ParsePoint(*ParseXmlText(c.xml), point);
        EXPECT_EQ(point, Vector2(c.expected.x, c.expected.y)) << c.xml;
    }

    struct VectorCase {
        const char* xml;
        Vector2 expected;
    };
    // A bare number sets both parts. With child elements, the part not named keeps its earlier
    // value, but an empty element sets both to 0.
    const VectorCase vectors[] = {
        { "<s>2</s>", Vector2(2, 2) },
        { "<s><x>3</x></s>", Vector2(3, 1) },
        { "<s><y>0.5</y></s>", Vector2(1, 0.5f) },
        { "<s/>", Vector2(0, 0) },
    };
    for (const VectorCase& c : vectors) {
        Vector2 v(1, 1);
        ParseVector(*ParseXmlText(c.xml), v);
        EXPECT_EQ(v, c.expected) << c.xml;
    }
}

TEST(NodeXml, Keyframes)
{
    IntrusivePtr<Keyframe> full = ParseKeyframe(
        *ParseXmlText("<k><time>250</time><position><x>10</x></position><rotation>1.5</rotation><scale>2</scale>"
                      "<color>0x80FF0000</color><other>1</other></k>"));
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->GetTime(), 250);
    // Positions in a keyframe start from zero, so y and z are 0 here. The unknown element after
    // the colour does no harm.
    EXPECT_EQ(full->GetPosition(), Vector3(10, 0, 0));
    EXPECT_FLOAT_EQ(full->GetRotation(), 1.5f);
    EXPECT_EQ(full->GetScale(), Vector2(2, 2));
    EXPECT_EQ(full->GetColor(), 0x80FF0000u);

    IntrusivePtr<Keyframe> scaleOnly = ParseKeyframe(*ParseXmlText("<k><time>5</time><scale><x>3</x></scale></k>"));
    ASSERT_NE(scaleOnly, nullptr);
    EXPECT_EQ(scaleOnly->GetScale(), Vector2(3, 1)) << "scales start from (1, 1)";
    EXPECT_FALSE(scaleOnly->HasPosition());

    // A time element starts the keyframe afresh, so order matters: the colour before the second
    // time is lost and the rotation after it is kept.
    IntrusivePtr<Keyframe> restarted
        = ParseKeyframe(*ParseXmlText("<k><time>1</time><color>255</color><time>2</time><rotation>1</rotation></k>"));
    ASSERT_NE(restarted, nullptr);
    EXPECT_EQ(restarted->GetTime(), 2);
    EXPECT_FALSE(restarted->HasColor()) << "a later time drops what came before it";

    // These give null: a value that stands only before the time, a value without any time, and an
    // element with nothing in it.
    const char* invalid[] = {
        "<k><color>0xFF000000</color><time>0</time></k>",
        "<k><position><x>1</x></position></k>",
        "<k/>",
    };
    for (const char* xml : invalid)
        EXPECT_EQ(ParseKeyframe(*ParseXmlText(xml)), nullptr) << xml;
}

TEST(NodeXml, MeshAttributesInTableOrderThenChildren)
{
    SpriteGeometry g;
    // The attributes are written in an order that would not work if they were read from left to
    // right: the proportional height needs the other three first. It is 32 * 128 / 64 = 64. The
    // anchor falls in the middle of the mesh, at (32, 16).
    ParseMesh(*ParseXmlText("<mesh boundheight=\"proportional\" boundwidth=\"128\" height=\"32\" width=\"64\"/>"), g);
    EXPECT_FLOAT_EQ(g.width, 64);
    EXPECT_FLOAT_EQ(g.height, 32);
    EXPECT_FLOAT_EQ(g.displayWidth, 128);
    EXPECT_FLOAT_EQ(g.displayHeight, 64);
    EXPECT_FLOAT_EQ(g.anchorX, 32);
    EXPECT_FLOAT_EQ(g.anchorY, 16);

    SpriteGeometry h;
    ParseMesh(*ParseXmlText("<mesh color=\"0xFF112233\" fliphorizontal=\"yes\"><width>%0.5</width><anchorx>3</anchorx>"
                            "<color2>16</color2><colorappliestochild>off</colorappliestochild>"
                            "<vertex3><x>-4</x><y>5</y></vertex3><ignore_scale_y>1</ignore_scale_y>"
                            "<textureoffsety>7</textureoffsety><unknown>9</unknown></mesh>"),
        h);
    EXPECT_FLOAT_EQ(h.width, 400);
    EXPECT_FLOAT_EQ(h.anchorX, 3) << "children apply in document order, after the attributes";
    EXPECT_EQ(h.colors[0], 0xFF112233u);
    // Element names count from one and the arrays from zero, so color2 fills entry 1 and vertex3
    // entry 2. Vertices that are not named keep the unset marker.
    EXPECT_EQ(h.colors[1], 16u);
    EXPECT_TRUE(h.flipHorizontal);
    EXPECT_FALSE(h.colorAppliesToChild);
    EXPECT_EQ(h.vertexOffsets[2], Vector2(-4, 5));
    EXPECT_EQ(h.vertexOffsets[0], SpriteGeometry::UnsetOffset());
    EXPECT_TRUE(h.ignoreScaleY);
    EXPECT_FLOAT_EQ(h.textureY, 7);
}

TEST(NodeXml, AnimationKeepsWhatIsAbsent)
{
    SpriteAnimation a;
    a.framesPerSecond = 12;
    // The frame rate is absent and keeps the 12 set above, and looping keeps its default. A
    // current frame of -1 is stored as it is, without being brought into the range 2 to 9.
    ParseAnimation(
        *ParseXmlText("<animation><enabled>false</enabled><framebegin>2</framebegin><frameend>9</frameend>"
                      "<currentframe>-1</currentframe><isplaying>1</isplaying><swapdirection>true</swapdirection>"
                      "</animation>"),
        a);
    EXPECT_FALSE(a.enabled);
    EXPECT_EQ(a.firstFrame, 2);
    EXPECT_EQ(a.lastFrame, 9);
    EXPECT_EQ(a.currentFrame, -1);
    EXPECT_EQ(a.framesPerSecond, 12);
    EXPECT_TRUE(a.playing);
    EXPECT_TRUE(a.looped);
    EXPECT_TRUE(a.pingPong);
}

TEST(NodeXml, Prototypes)
{
    // Optional is true in spite of its text, as the element only has to be there. The random
    // elements work as a switch and a range in one: with a number they set both, and when empty
    // they switch on with a range of 0.
    IntrusivePtr<NodePrototype> p = ParsePrototype(*ParseXmlText(
        "<prototype><count>4</count><optional>no</optional><spawnrate>250</spawnrate><spawnwidth>30</spawnwidth>"
        "<spawnheight>10</spawnheight><randomvelocity>40</randomvelocity><randomacceleration/></prototype>"));
    EXPECT_EQ(p->count, 4);
    EXPECT_TRUE(p->optional) << "presence alone counts";
    EXPECT_FALSE(p->attached);
    EXPECT_EQ(p->spawnRate, 250);
    EXPECT_TRUE(p->IsActive());
    EXPECT_EQ(p->spawnWidth, 30);
    EXPECT_EQ(p->spawnHeight, 10);
    EXPECT_TRUE(p->randomVelocity);
    EXPECT_EQ(p->randomVelocityRange, 40);
    EXPECT_TRUE(p->randomAcceleration);
    EXPECT_EQ(p->randomAccelerationRange, 0);

    // Without a count there is one, and without a spawn rate the prototype is not active.
    IntrusivePtr<NodePrototype> defaults = ParsePrototype(*ParseXmlText("<prototype><attached/></prototype>"));
    EXPECT_EQ(defaults->count, 1);
    EXPECT_TRUE(defaults->attached);
    EXPECT_FALSE(defaults->IsActive());
}

}
